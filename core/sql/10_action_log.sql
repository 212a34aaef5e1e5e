-- schema: firm
-- The action log: clicks of tiles and menu items, reports run, program start and close.
CREATE TABLE IF NOT EXISTS LOGISLEM (
    LOG_ID      bigserial PRIMARY KEY,
    LOG_USER    varchar(32),
    MODUL       varchar(32),
    DETAIL      varchar(32),
    LOG_TYPE    integer NOT NULL DEFAULT 0,
    LOG_DETAIL  text,
    LOG_DATE    timestamp(3) NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS LOGISLEM_USER_DATE ON LOGISLEM (LOG_USER, LOG_DATE);

-- Writes one log row; module and detail are cut to their column width. The user is the
-- login of the server-side session (the database login without one); the P_USER that
-- callers pass is kept for their call shape and not trusted.
CREATE OR REPLACE FUNCTION SP_SET_LOG_ISLEM(P_USER text, P_MODUL text, P_DETAIL text, P_LOG_TYPE integer,
                                            P_LOG_DETAIL text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO LOGISLEM (LOG_USER, MODUL, DETAIL, LOG_TYPE, LOG_DETAIL)
    VALUES (LEFT(COALESCE(FN_SESSION_LOGIN(), session_user), 32), LEFT(P_MODUL, 32), LEFT(P_DETAIL, 32),
            COALESCE(P_LOG_TYPE, 0), P_LOG_DETAIL);
END$$;

-- Report rights per login and report number; YETKI > 0 allows.
CREATE TABLE IF NOT EXISTS RAPPER (
    LOGIN_NAME varchar(32) NOT NULL,
    RAPOR_NO   integer NOT NULL,
    YETKI      integer,
    PRIMARY KEY (LOGIN_NAME, RAPOR_NO)
);
