-- schema: norvam
-- The module tables of the update program: one per module of the edition, holding the newest
-- archive of that module (one row). The update program's own login reaches these tables only,
-- through the group role below; the installer makes that login a member.
CREATE TABLE IF NOT EXISTS OSTREVAN (VERSION varchar(10) NOT NULL, TARIH timestamp(3), DATA bytea);
CREATE TABLE IF NOT EXISTS TORVELA  (VERSION varchar(10) NOT NULL, TARIH timestamp(3), DATA bytea);
CREATE TABLE IF NOT EXISTS VELMORA  (VERSION varchar(10) NOT NULL, TARIH timestamp(3), DATA bytea);
CREATE TABLE IF NOT EXISTS BAKIM    (VERSION varchar(10) NOT NULL, TARIH timestamp(3), DATA bytea);
CREATE TABLE IF NOT EXISTS LISTE    (VERSION varchar(10) NOT NULL, TARIH timestamp(3), DATA bytea);
CREATE TABLE IF NOT EXISTS ZIDAR    (VERSION varchar(10) NOT NULL, TARIH timestamp(3), DATA bytea);
CREATE TABLE IF NOT EXISTS DIGER    (VERSION varchar(10) NOT NULL, TARIH timestamp(3), DATA bytea);

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'velmora_update_modules') THEN
        CREATE ROLE velmora_update_modules NOLOGIN;
    END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;   -- created at the same moment by another installation on this server
END$$;

GRANT USAGE ON SCHEMA norvam TO velmora_update_modules;
GRANT SELECT, INSERT, DELETE ON OSTREVAN, TORVELA, VELMORA, BAKIM, LISTE, ZIDAR, DIGER TO velmora_update_modules;
