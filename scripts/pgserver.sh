#!/usr/bin/env bash
# A private PostgreSQL 15 cluster for Velmora: init, start, stop, status, env, destroy, and
# `standby start|stop|status|env|destroy`: a hot standby of it (streaming replication, made with
# pg_basebackup -R) on another loopback port, for the reports' read-only connection;
# `backup` (pgBackRest: WAL archiving, set up on the first backup, and a full backup, recorded
# in the database for the main window) and `restore` (the latest point of the archive into a
# new data folder).
#   VELMORA_PGDATA  data folder   (default: ~/.local/share/velmora/pg, for root /var/lib/velmora/pg)
#   VELMORA_PGPORT  loopback port (default 55432)
#   VELMORA_STANDBY_PORT  the standby's loopback port (default VELMORA_PGPORT + 1)
#   VELMORA_PG_THROWAWAY=1  a cluster whose data may be lost (the test server): it runs without
#                   fsync, synchronous commit and full page writes. Any other cluster keeps
#                   PostgreSQL's durability defaults.
#   VELMORA_PG_LISTEN  addresses the server listens on, as listen_addresses (default 127.0.0.1:
#                   loopback only); the addresses given are also names of its certificate.
#   VELMORA_PG_ALLOW_NET  a network (CIDR) whose clients may log in, besides loopback.
#   VELMORA_PG_CERT_HOSTS  further names or addresses of the certificate (space-separated).
#   VELMORA_PG_CA_DIR  folder of the CA that signs the server's certificate (default
#                   <data folder>/../ca; made there when missing).
# The server accepts TLS connections only. Its certificate comes from the installation's CA,
# made once by scripts/make-server-cert.sh; clients name its ca.crt as their CA file (`env`
# prints it as VELMORA_DB_CA_FILE) and verify the server against it.
# The pre-login login (VELMORA_APP_DB_USER, default velmoraqwe) signs in over the network with a
# client certificate of that CA only (pg_hba "cert", its first line), never with a password:
# the CA folder holds client-<login>.crt and client-<login>.key (0600, the caller's), which
# `env` prints as VELMORA_APP_DB_CERT_FILE and VELMORA_APP_DB_KEY_FILE.
# The superuser is "velmora_admin"; its password is generated at init and kept 0600 in
# <data folder>/../admin.pass. Run as root, the server runs as the postgres user, so every
# folder on the way to the data folder must be enterable by that user.
set -euo pipefail
umask 077

PGBIN=/usr/lib/postgresql/15/bin
SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
if [ "$(id -u)" -eq 0 ]; then
  DEFAULT_DATA=/var/lib/velmora/pg
else
  DEFAULT_DATA="${XDG_DATA_HOME:-$HOME/.local/share}/velmora/pg"
fi
DATA="${VELMORA_PGDATA:-$DEFAULT_DATA}"
PORT="${VELMORA_PGPORT:-55432}"
BASE="$(dirname "$DATA")"
SOCKDIR="$BASE/run"
PASSFILE="$BASE/admin.pass"
LOG="$BASE/server.log"
SDATA="$BASE/standby"
SPORT="${VELMORA_STANDBY_PORT:-$((PORT + 1))}"
SLOG="$BASE/standby.log"
SPASS="$BASE/standby.pgpass"
CADIR="${VELMORA_PG_CA_DIR:-$BASE/ca}"
CAFILE="$CADIR/ca.crt"
LISTEN="${VELMORA_PG_LISTEN:-127.0.0.1}"
APPUSER="${VELMORA_APP_DB_USER:-velmoraqwe}"
# Clients of this script's own tools verify the server as the programs do.
export PGSSLMODE=verify-full PGSSLROOTCERT="$CAFILE"
BCONF="$BASE/pgbackrest.conf"
BREPO="$BASE/backup"
BPASS="$BASE/backup.pgpass"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    # runuser keeps the environment small; the postgres user owns the cluster.
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

cmd_init() {
  if [ -f "$DATA/PG_VERSION" ]; then return 0; fi
  mkdir -p "$BASE" "$SOCKDIR"
  if [ ! -s "$PASSFILE" ]; then
    head -c 24 /dev/urandom | base64 | tr -d '/+=\n' > "$PASSFILE"
  fi
  local pwtmp
  pwtmp="$(mktemp)"
  cp "$PASSFILE" "$pwtmp"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$BASE" "$SOCKDIR" "$pwtmp"
    # others may enter (to reach the socket folder) but not list the folder
    chmod 0711 "$BASE"
    chmod 0755 "$SOCKDIR"
    if ! runuser -u postgres -- test -x "$BASE"; then
      echo "pgserver: the postgres user cannot enter $BASE; choose a data folder it can reach (VELMORA_PGDATA)" >&2
      rm -f "$pwtmp"
      exit 1
    fi
  fi
  as_owner "$PGBIN/initdb" -D "$DATA" -U velmora_admin --pwfile="$pwtmp" \
      --encoding=UTF8 --locale-provider=icu --icu-locale=tr-TR --locale=C.UTF-8 \
      --auth-local=scram-sha-256 --auth-host=scram-sha-256 >/dev/null
  rm -f "$pwtmp"
  local conf
  conf="listen_addresses = '$LISTEN'
port = $PORT
unix_socket_directories = '$SOCKDIR'
max_connections = 200
shared_buffers = 128MB"
  if [ "${VELMORA_PG_THROWAWAY:-0}" = 1 ]; then
    # The senders of a standby's base backup wait for a loaded machine (standby_base_backup).
    conf="$conf
fsync = off
synchronous_commit = off
full_page_writes = off
wal_sender_timeout = 10min"
  fi
  printf '%s\n' "$conf" | as_owner tee -a "$DATA/postgresql.conf" >/dev/null
}

# The server's certificate (renewed when it no longer names every address), TLS on, and every
# TCP login over TLS only. Also brings a cluster made before the server spoke TLS up to date.
# Returns 0 when something changed.
setup_tls() {
  local hosts=(127.0.0.1 ::1 localhost) a owner=() changed=1 before=""
  if [ "$LISTEN" != 127.0.0.1 ]; then
    IFS=', ' read -r -a extra <<< "$LISTEN"
    for a in "${extra[@]}"; do
      case "$a" in ''|'*'|'0.0.0.0'|'::'|127.0.0.1|localhost) ;; *) hosts+=("$a") ;; esac
    done
  fi
  for a in ${VELMORA_PG_CERT_HOSTS:-}; do hosts+=("$a"); done
  local args=()
  for a in "${hosts[@]}"; do args+=(--host "$a"); done
  if [ "$(id -u)" -eq 0 ]; then owner=(--owner postgres); fi
  [ -s "$DATA/server.crt" ] && before="$(cksum < "$DATA/server.crt")"
  "$SCRIPTS/make-server-cert.sh" --ca-dir "$CADIR" --out-dir "$DATA" "${args[@]}" "${owner[@]}" \
      --client "$APPUSER" >/dev/null
  chmod 0711 "$CADIR"
  [ "$before" = "$(cksum < "$DATA/server.crt")" ] || changed=0
  if ! as_owner grep -q '^ssl = on$' "$DATA/postgresql.conf"; then
    printf 'ssl = on\n' | as_owner tee -a "$DATA/postgresql.conf" >/dev/null
    changed=0
  fi
  # The CA that client certificates must come from, copied into the data folder (the CA
  # folder may be one the cluster's owner cannot read).
  if [ "$(as_owner cat "$DATA/client_ca.crt" 2>/dev/null)" != "$(cat "$CAFILE")" ]; then
    as_owner tee "$DATA/client_ca.crt" < "$CAFILE" >/dev/null
    changed=0
  fi
  if ! as_owner grep -q "^ssl_ca_file = 'client_ca.crt'\$" "$DATA/postgresql.conf"; then
    printf "ssl_ca_file = 'client_ca.crt'\n" | as_owner tee -a "$DATA/postgresql.conf" >/dev/null
    changed=0
  fi
  # The pre-login login: a client certificate with its name as CN, over TLS, from any address;
  # the first line, so that no password line below takes it.
  if ! as_owner grep -q "^hostssl all $APPUSER all cert\$" "$DATA/pg_hba.conf"; then
    as_owner sed -i "1i hostssl all $APPUSER all cert" "$DATA/pg_hba.conf"
    changed=0
  fi
  if as_owner grep -Eq '^host[[:space:]]' "$DATA/pg_hba.conf"; then
    as_owner sed -i -E 's/^host([[:space:]])/hostssl\1/' "$DATA/pg_hba.conf"
    changed=0
  fi
  if [ -n "${VELMORA_PG_ALLOW_NET:-}" ] \
     && ! as_owner grep -q "^hostssl all all $VELMORA_PG_ALLOW_NET scram-sha-256\$" "$DATA/pg_hba.conf"; then
    printf 'hostssl all all %s scram-sha-256\n' "$VELMORA_PG_ALLOW_NET" | as_owner tee -a "$DATA/pg_hba.conf" >/dev/null
    changed=0
  fi
  if as_owner grep -Eq "^listen_addresses = " "$DATA/postgresql.conf" \
     && ! as_owner grep -q "^listen_addresses = '$LISTEN'\$" "$DATA/postgresql.conf"; then
    as_owner sed -i -E "s/^listen_addresses = .*/listen_addresses = '$LISTEN'/" "$DATA/postgresql.conf"
    changed=0
  fi
  return $changed
}

# A cluster made by an earlier version of this script may carry the test server's settings;
# a cluster that keeps data gets PostgreSQL's durability defaults back.
restore_durability() {
  [ "${VELMORA_PG_THROWAWAY:-0}" = 1 ] && return 0
  if as_owner grep -Eq '^(fsync|synchronous_commit|full_page_writes) = off$' "$DATA/postgresql.conf"; then
    as_owner sed -i -E '/^(fsync|synchronous_commit|full_page_writes) = off$/d' "$DATA/postgresql.conf"
  fi
}

# Wrong passwords tried straight at the server are slowed by the server itself: each failed
# authentication waits VELMORA_PG_AUTH_DELAY_MS milliseconds (auth_delay; default 1000, the
# throwaway test server 200) before it answers. The server's module velmora_auth (loaded from
# VELMORA_PG_AUTH_MODULE, default the build tree's core/pgmodule/velmora_auth.so, by its
# absolute path; left out when the file is missing) counts them with those of the login
# functions, refuses a user's own role changing itself, and caps the pre-login login's
# connections per client address at VELMORA_PG_PRELOGIN_PER_ADDRESS (default: the module's,
# 6; the throwaway test server 0, no cap, as its parallel tests all come from 127.0.0.1).
# Kept in a file of its own that the server's settings include. Returns 0 when it changed (a
# preloaded library needs a restart).
setup_auth_delay() {
  local ms="${VELMORA_PG_AUTH_DELAY_MS:-}" want module libs="auth_delay" cap="${VELMORA_PG_PRELOGIN_PER_ADDRESS:-}"
  [ -n "$ms" ] || { [ "${VELMORA_PG_THROWAWAY:-0}" = 1 ] && ms=200 || ms=1000; }
  [ -n "$cap" ] || { [ "${VELMORA_PG_THROWAWAY:-0}" = 1 ] && cap=0; }
  module="${VELMORA_PG_AUTH_MODULE:-${VELMORA_BUILD_DIR:-$ROOT/build}/core/pgmodule/velmora_auth.so}"
  if [ -f "$module" ]; then
    module="$(cd "$(dirname "$module")" && pwd)/$(basename "$module")"
    # A build tree the server's user cannot read (a checkout in a private folder): the server
    # loads a copy kept beside its data.
    if ! as_owner test -r "$module"; then
      as_owner mkdir -p "$BASE/lib"
      as_owner tee "$BASE/lib/velmora_auth.so.new" <"$module" >/dev/null
      as_owner mv -f "$BASE/lib/velmora_auth.so.new" "$BASE/lib/velmora_auth.so"
      module="$BASE/lib/velmora_auth.so"
    fi
    libs="auth_delay,$module"
  else
    echo "pgserver: no server module at $module (build it first); wrong passwords at the server are not counted" >&2
  fi
  want="shared_preload_libraries = '$libs'
auth_delay.milliseconds = $ms"
  if [ "$libs" != auth_delay ]; then
    # the module's checksum, so that a rebuilt module restarts the server
    want="$want
velmora_auth.prelogin_role = '$APPUSER'
# module $(sha256sum <"$module" | cut -c1-64)"
    [ -n "$cap" ] && want="$want
velmora_auth.prelogin_per_address = $cap"
  fi
  if ! as_owner grep -q "^include_if_exists = 'velmora_auth.conf'\$" "$DATA/postgresql.conf"; then
    printf "include_if_exists = 'velmora_auth.conf'\n" | as_owner tee -a "$DATA/postgresql.conf" >/dev/null
  fi
  [ "$(as_owner cat "$DATA/velmora_auth.conf" 2>/dev/null)" = "$want" ] && return 1
  printf '%s\n' "$want" | as_owner tee "$DATA/velmora_auth.conf" >/dev/null
  return 0
}

cmd_start() {
  cmd_init
  restore_durability
  local tls_changed=1
  setup_tls && tls_changed=0
  setup_auth_delay && tls_changed=0
  if as_owner "$PGBIN/pg_ctl" -D "$DATA" status >/dev/null 2>&1; then
    # A running server takes a new certificate and TLS by reloading; new listen addresses
    # need a restart.
    if [ "$tls_changed" = 0 ]; then as_owner "$PGBIN/pg_ctl" -D "$DATA" -m fast -w restart -l "$LOG" >/dev/null; fi
    return 0
  fi
  if [ "$(id -u)" -eq 0 ]; then
    touch "$LOG"
    chown postgres:postgres "$LOG"
  fi
  as_owner "$PGBIN/pg_ctl" -D "$DATA" -l "$LOG" -w -t 60 start >/dev/null
}

cmd_stop() {
  [ -f "$DATA/PG_VERSION" ] || return 0
  as_owner "$PGBIN/pg_ctl" -D "$DATA" -m fast -w stop >/dev/null 2>&1 || true
}

cmd_status() {
  as_owner "$PGBIN/pg_ctl" -D "$DATA" status
}

# Prints the connection settings as shell assignments for the other scripts.
cmd_env() {
  echo "VELMORA_DB_HOST=127.0.0.1"
  echo "VELMORA_DB_PORT=$PORT"
  echo "VELMORA_DB_ADMIN=velmora_admin"
  echo "VELMORA_DB_ADMIN_PASSWORD_FILE=$PASSFILE"
  echo "VELMORA_DB_SOCKET=$SOCKDIR"
  echo "VELMORA_DB_CA_FILE=$CAFILE"
  echo "VELMORA_APP_DB_CERT_FILE=$CADIR/client-$APPUSER.crt"
  echo "VELMORA_APP_DB_KEY_FILE=$CADIR/client-$APPUSER.key"
}

# The standby: a base backup of the running server that follows it by streaming replication
# and answers read-only queries (hot standby).
SSLOT=velmora_standby
# Drops the standby's replication slot on the running server, if both exist.
standby_drop_slot() {
  [ -s "$SPASS" ] || return 0
  as_owner env PGPASSFILE="$SPASS" "$PGBIN/psql" -h 127.0.0.1 -p "$PORT" -U velmora_admin -d postgres -qAtX \
      -c "SELECT pg_drop_replication_slot(slot_name) FROM pg_replication_slots WHERE slot_name = '$SSLOT'" \
      >/dev/null 2>&1 || true
}

# The standby's base backup. pg_basebackup streams the WAL on a second connection whose
# process must answer the server within wal_sender_timeout; on a loaded machine it can stall
# past that (busy CPUs, its own fsyncs behind the other writers' dirty pages), and the server
# then ends that connection: "could not receive data from WAL stream: SSL connection has been
# closed unexpectedly", with "terminating walsender process due to replication timeout" in
# the server's log. The throwaway test server gives its senders a longer time-out (see
# cmd_init) and its standby is written without fsync. Should a backup still fail, the server's
# log lines of the attempt are written to stderr and to the standby's log, and it is taken
# once more from the start.
standby_base_backup() {
  local sync=() attempt from
  [ "${VELMORA_PG_THROWAWAY:-0}" = 1 ] && sync=(--no-sync)
  for attempt in 1 2; do
    from=$(( $(stat -c %s "$LOG" 2>/dev/null || echo 0) + 1 ))
    if as_owner env PGPASSFILE="$SPASS" "$PGBIN/pg_basebackup" -h 127.0.0.1 -p "$PORT" -U velmora_admin \
         -D "$SDATA" -R -X stream -c fast -C -S "$SSLOT" "${sync[@]}" >/dev/null 2>"$BASE/standby.basebackup.err"; then
      rm -f "$BASE/standby.basebackup.err"
      return 0
    fi
    {
      echo "pgserver: the standby's base backup failed (attempt $attempt):"
      sed 's/^/  /' "$BASE/standby.basebackup.err"
      echo "  the server's log during the attempt:"
      tail -c +"$from" "$LOG" 2>/dev/null | grep -E 'walsender|replication|FATAL|PANIC|terminat|shut|restart|could not' | sed 's/^/  /' || true
    } | tee -a "$SLOG" >&2
    rm -f "$BASE/standby.basebackup.err"
    [ "$attempt" = 2 ] && return 1
    echo "pgserver: taking the standby's base backup once more" | tee -a "$SLOG" >&2
    standby_drop_slot
    as_owner rm -rf "$SDATA"
  done
}

cmd_standby() {
  case "${1:-start}" in
    start)
      cmd_start
      if [ ! -f "$SDATA/PG_VERSION" ]; then
        # The standby keeps reading the password file named in its primary_conninfo; it sits
        # beside admin.pass, readable by the cluster's owner only.
        printf '127.0.0.1:%s:*:velmora_admin:%s\n' "$PORT" "$(cat "$PASSFILE")" > "$SPASS"
        if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$SPASS"; fi
        # A replication slot keeps the server's WAL until the standby has it: without it a
        # busy server recycles segments between the backup and the standby's start, and the
        # standby never catches up. An old standby's slot is dropped first.
        standby_drop_slot
        standby_base_backup
        printf 'port = %s\n' "$SPORT" | as_owner tee -a "$SDATA/postgresql.conf" >/dev/null
      fi
      if as_owner "$PGBIN/pg_ctl" -D "$SDATA" status >/dev/null 2>&1; then return 0; fi
      if [ "$(id -u)" -eq 0 ]; then
        touch "$SLOG"
        chown postgres:postgres "$SLOG"
      fi
      as_owner "$PGBIN/pg_ctl" -D "$SDATA" -l "$SLOG" -w -t 60 start >/dev/null
      ;;
    stop)
      [ -f "$SDATA/PG_VERSION" ] || return 0
      as_owner "$PGBIN/pg_ctl" -D "$SDATA" -m fast -w stop >/dev/null 2>&1 || true
      ;;
    status) as_owner "$PGBIN/pg_ctl" -D "$SDATA" status ;;
    env) echo "VELMORA_STANDBY_HOST=127.0.0.1"; echo "VELMORA_STANDBY_PORT=$SPORT" ;;
    destroy) cmd_standby stop; standby_drop_slot; rm -rf "$SDATA" "$SLOG" "$SPASS" ;;
    *) echo "usage: $0 standby start|stop|status|env|destroy" >&2; exit 2 ;;
  esac
}

# Backups with pgBackRest into <base>/backup. The first backup turns WAL archiving on (a
# restart); a server that never made one archives nothing, as the test server.

# Runs a command as the cluster's owner with pgBackRest's configuration and the superuser's
# connection (its password in a pgpass file beside admin.pass).
backup_run() {
  as_owner env PGBACKREST_CONFIG="$BCONF" PGHOST="$SOCKDIR" PGPORT="$PORT" PGUSER=velmora_admin \
      PGPASSFILE="$BPASS" PGDATABASE="${VELMORA_DB_NAME:-velmora}" "$@"
}
backup_configure() {
  if [ ! -s "$BCONF" ]; then
    mkdir -p "$BREPO"
    printf '*:%s:*:velmora_admin:%s\n' "$PORT" "$(cat "$PASSFILE")" > "$BPASS"
    printf '%s\n' "[global]" "repo1-path=$BREPO" "repo1-retention-full=2" "start-fast=y" \
        "compress-type=zst" "lock-path=$SOCKDIR/pgbackrest" "log-path=$BASE" "log-level-file=info" \
        "log-level-console=warn" "" "[velmora]" "pg1-path=$DATA" "pg1-port=$PORT" \
        "pg1-socket-path=$SOCKDIR" "pg1-user=velmora_admin" > "$BCONF"
    if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$BREPO" "$BPASS" "$BCONF"; fi
  fi
  if ! as_owner grep -q '^archive_mode = on$' "$DATA/postgresql.conf"; then
    printf '%s\n' "archive_mode = on" \
        "archive_command = 'pgbackrest --config=\"$BCONF\" --stanza=velmora archive-push %p'" \
        "archive_timeout = 60" | as_owner tee -a "$DATA/postgresql.conf" >/dev/null
    cmd_stop
    cmd_start
  fi
  cmd_start
  backup_run pgbackrest --stanza=velmora stanza-create >/dev/null
}
# The server package's backup command, given as text: the cluster's owner may not be able to
# enter the checkout.
backup_command() {
  backup_run bash -c "$(cat "$ROOT/packaging/server/velmora-backup")" velmora-backup "$1"
}
cmd_backup() {
  command -v pgbackrest >/dev/null || { echo "pgserver: pgbackrest is missing (scripts/install-deps.sh)" >&2; exit 1; }
  cmd_start
  backup_configure
  backup_command "${1:-full}"
}
# Restores the latest point of the archive into a new data folder (what is left of the old
# one is kept beside it as <data>.before-restore-<time>); the server replays the archived WAL
# and starts on a new timeline.
cmd_restore() {
  [ -s "$BCONF" ] || { echo "pgserver: no backup was made here ($BCONF)" >&2; exit 1; }
  cmd_stop
  if [ -e "$DATA" ]; then mv "$DATA" "$DATA.before-restore-$(date +%Y%m%d%H%M%S)"; fi
  mkdir -p "$DATA"
  chmod 0700 "$DATA"
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$DATA"; fi
  # The configuration is named on the command line so that the restore command it writes for
  # the recovery names it too.
  backup_run pgbackrest --config="$BCONF" --stanza=velmora restore >/dev/null
  if [ "$(id -u)" -eq 0 ]; then touch "$LOG"; chown postgres:postgres "$LOG"; fi
  as_owner "$PGBIN/pg_ctl" -D "$DATA" -l "$LOG" -w -t 600 start >/dev/null
  backup_command record
}

case "${1:-}" in
  init) cmd_init; setup_tls || true ;;
  start) cmd_start ;;
  stop) cmd_stop ;;
  status) cmd_status ;;
  env) cmd_env ;;
  standby) cmd_standby "${2:-start}" ;;
  backup) cmd_backup "${2:-full}" ;;
  restore) cmd_restore ;;
  destroy) cmd_standby destroy; cmd_stop
           rm -rf "$DATA" "$SOCKDIR" "$PASSFILE" "$LOG" "$BCONF" "$BREPO" "$BPASS" "$BASE"/velmora-*.log ;;
  *) echo "usage: $0 init|start|stop|status|env|destroy|backup [full|diff|incr]|restore|standby [start|stop|status|env|destroy]" >&2; exit 2 ;;
esac
