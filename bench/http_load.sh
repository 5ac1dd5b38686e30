#!/usr/bin/env bash
# Load test: one request per connection at 64 connections for 10 s against wendlemark-server's POST
# "GetInstalledLanguagePairs" and against nginx serving a static file, both on loopback; prints both rates.
# Usage: bench/http_load.sh [path of wendlemark-server]   (default: build/normal/server/wendlemark-server)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
server=${1:-$top/build/normal/server/wendlemark-server}
connections=${CONNECTIONS:-64}
duration=${DURATION:-10s}
threads=${THREADS:-4}

missing=()
command -v wrk >/dev/null || missing+=(wrk)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || missing+=(nginx-light)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
nginx_binary=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$server" ] || { echo "no server binary at $server (build first)" >&2; exit 1; }

work=$(mktemp -d)
server_pid=""
nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# wendlemark-server on a loopback port of the system's choosing, with its own registry and program folder.
mkdir -p "$work/home"
WENDLEMARK_HOME="$work/home" WENDLEMARK_REGISTRY="$work/registry" "$server" >"$work/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  grep -q "listening on" "$work/server.out" && break
  sleep 0.1
done
server_address=$(sed -n 's/.*listening on \([0-9.:]*\).*/\1/p' "$work/server.out")
[ -n "$server_address" ] || { cat "$work/server.out" >&2; exit 1; }

# nginx with a static file of the same size as the server's answer body.
mkdir -p "$work/nginx/html" "$work/nginx/logs"
answer_size=175
head -c "$answer_size" /dev/zero | tr '\0' 'x' >"$work/nginx/html/pairs.xml"
nginx_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
nginx_user=""
[ "$(id -u)" -eq 0 ] && nginx_user="user root;"
cat >"$work/nginx/nginx.conf" <<CONF
$nginx_user
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/nginx/html;
    location / { }
  }
}
CONF
"$nginx_binary" -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
sleep 0.5

cat >"$work/post.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Connection"] = "close"
LUA

run() {
  wrk -t"$threads" -c"$connections" -d"$duration" -H "Connection: close" "$@"
}

echo "=== wendlemark-server POST GetInstalledLanguagePairs at $server_address ==="
run -s "$work/post.lua" "http://$server_address/GetInstalledLanguagePairs" | tee "$work/server.wrk"
echo "=== nginx static file on 127.0.0.1:$nginx_port ==="
run "http://127.0.0.1:$nginx_port/pairs.xml" | tee "$work/nginx.wrk"

rate() { awk '/Requests\/sec/ {print $2}' "$1"; }
server_rate=$(rate "$work/server.wrk")
nginx_rate=$(rate "$work/nginx.wrk")
echo
echo "wendlemark-server: $server_rate requests/s"
echo "nginx:             $nginx_rate requests/s"
awk -v a="$server_rate" -v b="$nginx_rate" 'BEGIN { printf "ratio:             %.2f\n", a / b }'
if grep -qE "Socket errors|Non-2xx" "$work/nginx.wrk"; then
  echo "nginx had failed requests (its rate does not compare):"
  grep -E "Socket errors|Non-2xx" "$work/nginx.wrk"
fi
if grep -qE "Socket errors|Non-2xx" "$work/server.wrk"; then
  echo "wendlemark-server had failed or reset requests:"
  grep -E "Socket errors|Non-2xx" "$work/server.wrk"
fi
