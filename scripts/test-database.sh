# Sourced by scripts/test: a throw-away PostgreSQL server on a private loopback port, loaded with db/.
# start_test_database exports WENDLEMARK_TEST_ODBC (a DSN-less ODBC connection string) when the server is up;
# stop_test_database stops it and removes its folder. Without PostgreSQL or the ODBC driver nothing is
# exported, and the database tests skip.

test_db_folder=""
test_db_runner=()

test_db_bin() {
  local dir
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$dir/initdb" ] && { echo "$dir"; return; }
  done
  command -v initdb >/dev/null 2>&1 && dirname "$(command -v initdb)"
}

# The path of the driver's shared object.
test_db_driver() {
  local name path
  name=$(odbcinst -q -d -n "PostgreSQL Unicode" 2>/dev/null | sed -n 's/^Driver=//p' | head -1)
  for path in "$name" /usr/lib/*/odbc/"${name:-psqlodbcw.so}" /usr/lib/*/odbc/psqlodbcw.so; do
    [ -n "$path" ] && [ "${path#/}" != "$path" ] && [ -e "$path" ] && { echo "$path"; return; }
  done
  return 0
}

test_db_free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 30000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  echo 0
}

start_test_database() {
  local bin driver port
  bin=$(test_db_bin)
  driver=$(test_db_driver)
  if [ -z "$bin" ] || [ -z "$driver" ]; then
    echo "=== no PostgreSQL or no ODBC driver: the database tests will skip ==="
    return 0
  fi
  test_db_folder=$(mktemp -d "${TMPDIR:-/tmp}/wm-postgres-XXXXXX")
  # PostgreSQL refuses to run as root: then the cluster belongs to the postgres user.
  if [ "$(id -u)" -eq 0 ]; then
    if ! id postgres >/dev/null 2>&1; then
      echo "=== running as root without a postgres user: the database tests will skip ==="
      rm -rf "$test_db_folder"; test_db_folder=""
      return 0
    fi
    chown postgres "$test_db_folder"
    chmod 755 "$test_db_folder"
    test_db_runner=(runuser -u postgres --)
  fi
  port=$(test_db_free_port)
  if ! "${test_db_runner[@]}" "$bin/initdb" -D "$test_db_folder/data" -U wendlemark -A trust -E UTF8 \
        --locale=C.UTF-8 >"$test_db_folder/initdb.log" 2>&1 ||
     ! "${test_db_runner[@]}" "$bin/pg_ctl" -D "$test_db_folder/data" -w -l "$test_db_folder/server.log" \
        -o "-p $port -k $test_db_folder -c listen_addresses=127.0.0.1" start >/dev/null; then
    echo "=== the test database did not start (see below): the database tests will skip ==="
    cat "$test_db_folder"/*.log 2>/dev/null | tail -20
    stop_test_database
    return 0
  fi
  local psql=("${test_db_runner[@]}" "$bin/psql" -q -h 127.0.0.1 -p "$port" -U wendlemark -v ON_ERROR_STOP=1)
  "${psql[@]}" -d postgres -c "CREATE DATABASE wendlemark" >/dev/null
  local file
  for file in "$top"/db/*.sql; do
    "${psql[@]}" -d wendlemark -f - <"$file" >/dev/null
  done
  # Debian registers the driver with "CommLog=1", which makes it write a trace file into /tmp for every
  # process; the tests read a driver list of their own instead.
  printf '[PostgreSQL Unicode]\nDriver=%s\nCommLog=0\nDebug=0\n' "$driver" >"$test_db_folder/odbcinst.ini"
  export ODBCSYSINI="$test_db_folder"
  # Authentication is "trust": the password only shows that the logs never repeat it.
  export WENDLEMARK_TEST_ODBC="Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$port;Database=wendlemark;Uid=wendlemark;Pwd=test-db-secret;"
  echo "=== test database on 127.0.0.1:$port ==="
}

stop_test_database() {
  # Runs from the EXIT trap, also after a failure under "set -e": nothing here may end it early.
  set +e
  [ -n "$test_db_folder" ] || return 0
  local bin
  bin=$(test_db_bin)
  if [ -f "$test_db_folder/data/postmaster.pid" ]; then
    "${test_db_runner[@]}" "$bin/pg_ctl" -D "$test_db_folder/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$test_db_folder"
  test_db_folder=""
  unset WENDLEMARK_TEST_ODBC ODBCSYSINI
}
