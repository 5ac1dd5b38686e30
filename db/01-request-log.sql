-- The request log: one row per translation request, and the customers (client names) it refers to.
-- Loaded in file-name order into an empty database; every statement can run again without harm.

CREATE TABLE IF NOT EXISTS customers (
    customer_id  serial PRIMARY KEY,
    client_name  varchar(4000) NOT NULL UNIQUE,
    created_at   timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS request_log (
    request_id          bigserial PRIMARY KEY,
    logged_at           timestamptz NOT NULL DEFAULT now(),
    source_lang         char(2) NOT NULL,
    target_lang         char(2) NOT NULL,
    format_code         smallint NOT NULL,
    translated_length   bigint NOT NULL,
    length_to_translate bigint NOT NULL,
    elapsed_ms          bigint NOT NULL,
    client_address      varchar(255) NOT NULL,
    customer_id         integer NOT NULL,
    server_name         varchar(255) NOT NULL
);

CREATE INDEX IF NOT EXISTS request_log_logged_at ON request_log (logged_at);

-- One request: the server binds the nine values in this order.
CREATE OR REPLACE FUNCTION LogRequest_sp(
    p_source_lang         char(2),
    p_target_lang         char(2),
    p_format_code         smallint,
    p_translated_length   bigint,
    p_length_to_translate bigint,
    p_elapsed_ms          bigint,
    p_client_address      varchar,
    p_customer_id         bigint,
    p_server_name         varchar)
RETURNS void
LANGUAGE sql
AS $$
    INSERT INTO request_log (source_lang, target_lang, format_code, translated_length, length_to_translate,
                             elapsed_ms, client_address, customer_id, server_name)
    VALUES (coalesce(p_source_lang, ''), coalesce(p_target_lang, ''), coalesce(p_format_code, 99),
            coalesce(p_translated_length, 0), coalesce(p_length_to_translate, 0), coalesce(p_elapsed_ms, 0),
            coalesce(p_client_address, ''), coalesce(p_customer_id, 0), coalesce(p_server_name, ''));
$$;

-- The id of a client name, made on first use. Safe when several servers add the same name at once.
CREATE OR REPLACE FUNCTION AddCustomer_sp(p_client_name varchar, OUT customer_id integer)
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO customers (client_name) VALUES (coalesce(p_client_name, ''))
    ON CONFLICT (client_name) DO NOTHING
    RETURNING customers.customer_id INTO customer_id;
    IF customer_id IS NULL THEN
        SELECT c.customer_id INTO customer_id FROM customers c WHERE c.client_name = coalesce(p_client_name, '');
    END IF;
END;
$$;
