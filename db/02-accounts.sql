-- SOAP accounts: restrictions, expiry and the request quota that the server checks for each translation.

CREATE TABLE IF NOT EXISTS soap_accounts (
    account_number     integer PRIMARY KEY,
    allowed_pairs      varchar(255) NOT NULL DEFAULT '',  -- language-pair keys such as "enfr ende"; empty: any
    excluded_pairs     varchar(255) NOT NULL DEFAULT '',
    expiry_date        date,                              -- null: no end
    frozen             boolean NOT NULL DEFAULT false,
    cache_translations boolean NOT NULL DEFAULT false,
    requests_allowed   integer NOT NULL DEFAULT 0,
    requests_used      integer NOT NULL DEFAULT 0,
    characters_used    bigint NOT NULL DEFAULT 0
);

-- The account as the server keeps it. The expiry date comes as month/day/year without leading zeros
-- (7/4/2012). An account that does not exist reads as frozen, so that an unknown account is refused.
CREATE OR REPLACE FUNCTION GetSoapAccountInfo_sp(
    p_account_number       integer,
    OUT allowed_pairs      varchar,
    OUT excluded_pairs     varchar,
    OUT expiry_date        varchar,
    OUT frozen             smallint,
    OUT cache_translations smallint)
LANGUAGE plpgsql
AS $$
DECLARE
    account soap_accounts%ROWTYPE;
BEGIN
    SELECT * INTO account FROM soap_accounts a WHERE a.account_number = p_account_number;
    IF NOT FOUND THEN
        allowed_pairs := '';
        excluded_pairs := '';
        expiry_date := '';
        frozen := 1;
        cache_translations := 0;
        RETURN;
    END IF;
    allowed_pairs := account.allowed_pairs;
    excluded_pairs := account.excluded_pairs;
    expiry_date := coalesce(to_char(account.expiry_date, 'FMMM/FMDD/YYYY'), '');
    frozen := CASE WHEN account.frozen THEN 1 ELSE 0 END;
    cache_translations := CASE WHEN account.cache_translations THEN 1 ELSE 0 END;
END;
$$;

-- Counts one request of the given length against the account and reports the quota after it. An unknown
-- account has no quota: it reads as one request used of none allowed.
CREATE OR REPLACE FUNCTION RequestSoapAccountTranslation_sp(
    p_account_number     integer,
    p_length             integer,
    OUT requests_used    integer,
    OUT requests_allowed integer)
LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE soap_accounts a
       SET requests_used = a.requests_used + 1,
           characters_used = a.characters_used + greatest(coalesce(p_length, 0), 0)
     WHERE a.account_number = p_account_number
    RETURNING a.requests_used, a.requests_allowed INTO requests_used, requests_allowed;
    IF NOT FOUND THEN
        requests_used := 1;
        requests_allowed := 0;
    END IF;
END;
$$;
