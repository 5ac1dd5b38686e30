-- The translation cache: translations kept per account under the key the server makes for a request.

CREATE TABLE IF NOT EXISTS translation_cache (
    cache_key      varchar NOT NULL,
    account_number integer NOT NULL,
    translation    text NOT NULL,  -- UTF-8
    stored_at      timestamptz NOT NULL DEFAULT now(),
    hits           integer NOT NULL DEFAULT 0,
    PRIMARY KEY (cache_key, account_number)
);

-- 2: the key is cached for the account; 1: not yet, store it after translating. The second value is the
-- number of times the cached translation was handed out.
CREATE OR REPLACE FUNCTION CheckCacheStatus_sp(
    p_cache_key      varchar,
    p_account_number integer,
    OUT cache_status integer,
    OUT hits         integer)
LANGUAGE plpgsql
AS $$
BEGIN
    SELECT 2, c.hits INTO cache_status, hits
      FROM translation_cache c
     WHERE c.cache_key = p_cache_key AND c.account_number = p_account_number;
    IF NOT FOUND THEN
        cache_status := 1;
        hits := 0;
    END IF;
END;
$$;

-- The cached translation in the first column of the first row; no row when the key is not cached.
CREATE OR REPLACE FUNCTION GetFromTranslationCache_sp(p_cache_key varchar, p_account_number integer)
RETURNS TABLE (translation text)
LANGUAGE sql
AS $$
    UPDATE translation_cache c
       SET hits = c.hits + 1
     WHERE c.cache_key = p_cache_key AND c.account_number = p_account_number
    RETURNING c.translation;
$$;

-- Stores or replaces the translation of the key for the account.
CREATE OR REPLACE FUNCTION AddToTranslationCache_sp(p_cache_key varchar, p_account_number integer,
                                                    p_translation text)
RETURNS void
LANGUAGE sql
AS $$
    INSERT INTO translation_cache (cache_key, account_number, translation)
    VALUES (p_cache_key, p_account_number, coalesce(p_translation, ''))
    ON CONFLICT (cache_key, account_number)
    DO UPDATE SET translation = excluded.translation, stored_at = now(), hits = 0;
$$;
