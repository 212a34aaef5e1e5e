#!/usr/bin/env bash
# scripts/package.sh [--test]
# Builds the two Debian packages with CPack into build/packages: velmora-workstation and
# velmora-server, with their -dbgsym packages (the build is build/package, optimised with
# debug information that the packages' stripped programs leave to the -dbgsym packages).
# The maintainer is VELMORA_PACKAGE_MAINTAINER ("Name <address>"; default: git's user.name
# and user.email of this checkout). Prints lintian's counts for each package when lintian is
# there, and the server package's dependencies.
#
# With --test (as root; needs the Debian package registry) it then goes through the README's
# "A headquarters installation" on new minimal Debian 12 roots (mmdebstrap), with a tmpfs as the
# second place of the backups: installs both packages, sets up the server, signs in from a
# workstation, backs up, loses the server's disk (the root goes, the tmpfs stays), restores on
# a new root, restores to a time between two commits, runs the set-up twice more with --demo,
# upgrades, removes and purges. Each step's time is printed. The roots are removed on success
# and kept with their log on failure.
#   VELMORA_PACKAGE_TEST_PORT  the test server's port (default 55489)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
PKGBUILD="$BUILD/package"
TEST=0
case "${1:-}" in
  "") ;;
  --test) TEST=1 ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

MAINTAINER="${VELMORA_PACKAGE_MAINTAINER:-}"
if [ -z "$MAINTAINER" ]; then
  name="$(git -C "$ROOT" config user.name 2>/dev/null || true)"
  mail="$(git -C "$ROOT" config user.email 2>/dev/null || true)"
  [ -z "$name" ] || [ -z "$mail" ] || MAINTAINER="$name <$mail>"
fi
[ -n "$MAINTAINER" ] || { echo "package.sh: set VELMORA_PACKAGE_MAINTAINER=\"Name <address>\"" >&2; exit 2; }

"$ROOT/scripts/install-deps.sh"
# The sign-in check of the test comes from the ordinary build.
[ "$TEST" = 0 ] || "$ROOT/scripts/build.sh" >/dev/null
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S "$ROOT" -B "$PKGBUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    "-DVELMORA_PACKAGE_MAINTAINER=$MAINTAINER" >/dev/null
cmake --build "$PKGBUILD" --parallel "${VELMORA_JOBS:-$(nproc)}" >/dev/null
OUT="$BUILD/packages"
rm -rf "$OUT"
(cd "$PKGBUILD" && cpack -G DEB -B "$OUT" >/dev/null)
rm -rf "$OUT/_CPack_Packages"
ls "$OUT"/*.deb "$OUT"/*.ddeb 2>/dev/null || ls "$OUT"/*.deb
echo "velmora-server depends on: $(dpkg-deb -f "$OUT"/velmora-server_*.deb Depends)"
if [ "$TEST" = 1 ] && ! command -v lintian >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq lintian >/dev/null
fi
if command -v lintian >/dev/null; then
  for deb in "$OUT"/velmora-server_*.deb "$OUT"/velmora-workstation_*.deb; do
    report="$(lintian --no-cfg "$deb" 2>&1 || true)"
    echo "lintian $(basename "$deb"): $(grep -c '^E:' <<<"$report" || true) errors, $(grep -c '^W:' <<<"$report" || true) warnings"
    grep '^[EW]:' <<<"$report" | sed 's/^/  /' || true
  done
fi
[ "$TEST" = 1 ] || exit 0

[ "$(id -u)" -eq 0 ] || { echo "package.sh --test: needs root" >&2; exit 2; }
export DEBIAN_FRONTEND=noninteractive
command -v mmdebstrap >/dev/null || { apt-get update -qq; apt-get install -y -qq mmdebstrap >/dev/null; }
PORT="${VELMORA_PACKAGE_TEST_PORT:-55489}"
started=$(date +%s)
work="$(mktemp -d /tmp/velmora-package-test.XXXXXX)"
log="$work/log"
figures="$work/figures"
offsite="$work/offsite"      # the second place of the backups: a file system of its own
cache="$work/apt-cache"      # the packages downloaded once for every root
mkdir -p "$offsite" "$cache/partial"
mount -t tmpfs -o size=2g,mode=0755 velmora-offsite "$offsite"
roots=()
cleanup() {
  for r in "${roots[@]}"; do
    case "$r" in "$work"/?*) [ -d "$r" ] || continue ;; *) continue ;; esac
    chroot "$r" pg_ctlcluster 15 main stop -m fast >/dev/null 2>&1 || true
    for m in mnt/velmora-backup var/cache/apt/archives dev proc; do
      umount -R "$r/$m" 2>/dev/null || umount -lR "$r/$m" 2>/dev/null || true
    done
  done
  umount "$offsite" 2>/dev/null || umount -l "$offsite" 2>/dev/null || true
}
trap cleanup EXIT
echo "package test: new Debian 12 roots in $work"
step_started=$(date +%s)
step() {
  local now; now=$(date +%s)
  [ -z "${step_name:-}" ] || printf '%-34s %4d s\n' "$step_name" $((now - step_started)) | tee -a "$figures"
  step_name="$1"; step_started=$now
}

# A new root: Debian 12 with apt, the packages and the test's helpers in /tmp, the second place
# mounted at /mnt/velmora-backup, no service started by a package.
new_root() {
  local r="$work/$1"
  mmdebstrap --variant=apt bookworm "$r" >>"$log" 2>&1 || { echo "package test: could not build $1; see $log"; exit 1; }
  roots+=("$r")
  cp /etc/resolv.conf "$r/etc/resolv.conf" 2>/dev/null || true
  mkdir -p "$r/tmp/pkgs" "$r/mnt/velmora-backup"
  cp "$OUT"/*.deb "$r/tmp/pkgs/"
  cp "$BUILD/tests/velmora-signin-check" "$r/tmp/"
  # The demo administrator's password (README, "Demo logins").
  printf 'YONetim26\n' > "$r/tmp/demo.pass"
  cp "$work/lib.sh" "$r/tmp/lib.sh"
  mount -t proc proc "$r/proc"; mount --rbind /dev "$r/dev"
  mount --bind "$cache" "$r/var/cache/apt/archives"
  mount --bind "$offsite" "$r/mnt/velmora-backup"
  rm -f "$r/etc/apt/apt.conf.d/docker-clean"
  printf '#!/bin/sh\nexit 101\n' > "$r/usr/sbin/policy-rc.d"
  chmod +x "$r/usr/sbin/policy-rc.d"
}
# Runs a script in a root; its output goes to the log.
in_root() {
  local r="$work/$1"; shift
  chroot "$r" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 PORT="$PORT" bash -c "set -euxo pipefail; . /tmp/lib.sh; $*" </dev/null >>"$log" 2>&1
}
fail() { echo "package test: FAILED at \"$step_name\"; roots and log kept: $work"; tail -n 25 "$log"; exit 1; }

# Helpers of the scripts run in the roots.
cat > "$work/lib.sh" <<'EOF'
not() { if "$@"; then return 1; fi; }
q() { runuser -u postgres -- psql -X -A -t -p "$PORT" -d velmora -v ON_ERROR_STOP=1 -c "$1"; }
install_packages() {
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "$@"
}
# The server installed: its cluster on the test's port, the sign-in check beside the programs.
prepare_server() {
  pg_conftool 15 main set port "$PORT"
}
# A workstation user with the server's files, copied with their modes.
workstation() {
  install -m 0755 /tmp/velmora-signin-check /usr/lib/velmora/
  cp -p /etc/velmora/workstation/* /etc/velmora/
  id clerk >/dev/null 2>&1 || useradd -m clerk
  # The users of the programs read the client key as members of the group velmora.
  usermod -a -G velmora clerk
  cp /tmp/demo.pass /home/clerk/demo.pass && chown clerk /home/clerk/demo.pass
}
signin() { su clerk -c 'cd && LD_LIBRARY_PATH=/usr/lib/velmora /usr/lib/velmora/velmora-signin-check admin demo.pass'; }
# The latest finish time of pgBackRest's backups and the main window's tile (YEDEKLOG).
tile_matches() {
  local stop tile
  info="$(runuser -u postgres -- pgbackrest --config=/etc/velmora/pgbackrest.conf --stanza=velmora --output=json info)"
  stop="$(q "SELECT max((b->'timestamp'->>'stop')::bigint) FROM json_array_elements('$info'::json->0->'backup') b")"
  tile="$(q "SELECT extract(epoch FROM max(BITIS_TRH) AT TIME ZONE current_setting('TimeZone'))::bigint FROM norvam.YEDEKLOG")"
  test "$stop" = "$tile"
}
# Waits until every WAL segment written so far is in the archive.
archived() {
  local seg
  seg="$(q "SELECT pg_walfile_name(pg_switch_wal())")"
  for _ in $(seq 120); do
    [ "$(q "SELECT last_archived_wal >= '$seg' FROM pg_stat_archiver")" = t ] && return 0
    sleep 1
  done
  return 1
}
# Every row of every table of the database, as one digest per table.
digest() {
  q "SELECT string_agg(t.table_schema || '.' || t.table_name || '=' || (xpath('/row/d/text()', query_to_xml(format(
       'SELECT md5(COALESCE(string_agg(r::text, ''|'' ORDER BY r::text), '''')) AS d FROM %I.%I r',
       t.table_schema, t.table_name), false, true, '')))[1]::text, E'\n'
       ORDER BY t.table_schema, t.table_name)
     FROM information_schema.tables t WHERE t.table_type = 'BASE TABLE'
      AND t.table_schema NOT IN ('pg_catalog', 'information_schema')"
}
EOF

step "build the first root"
new_root a

step "install the server package"
in_root a 'install_packages ./tmp/pkgs/velmora-server_*.deb
  # The server needs no window system.
  test -z "$(dpkg -l "libqt6widgets6*" "libqt6gui6*" "libgl1*" 2>/dev/null | grep "^ii" || true)"
  dpkg -l | grep -c "^ii" > /tmp/installed-count
  prepare_server' || fail
echo "  packages in the server's root: $(cat "$work/a/tmp/installed-count")" | tee -a "$figures"

step "set-up (--demo, --backup-dir)"
in_root a 'velmora-server-setup --demo --address 127.0.0.1 --listen 127.0.0.1 --backup-dir /mnt/velmora-backup
  test "$(q "SELECT count(*) FROM norvam.YEDEKLOG")" -ge 2
  # Archiving began once the stanza existed: no archive command failed.
  not grep -E "archive command failed|archive-push.*ERROR" /var/log/postgresql/postgresql-15-main.log
  # The set-up'"'"'s lines come first; a network login without TLS is refused.
  head -n 1 /etc/postgresql/15/main/pg_hba.conf | grep -q "^hostssl .*# velmora-server-setup$"
  not env PGPASSWORD=x psql -X "host=127.0.0.1 port=$PORT dbname=velmora user=postgres sslmode=disable" -c "SELECT 1" 2>/tmp/nossl
  grep -q "no encryption" /tmp/nossl
  # The pre-login login: its certificate lines come first, and its password alone, the right
  # one, opens nothing from the network.
  test "$(head -n 2 /etc/postgresql/15/main/pg_hba.conf | grep -c "^hostssl  *all velmoraqwe .* cert # velmora-server-setup$")" = 2
  not env PGPASSWORD="$(cat /etc/velmora/server/app.pass)" psql -X "host=127.0.0.1 port=$PORT dbname=velmora user=velmoraqwe sslmode=verify-full sslrootcert=/etc/velmora/workstation/velmora-ca.crt sslcert=/nonexistent" -c "SELECT 1" 2>/tmp/nocert
  grep -q "requires a valid client certificate" /tmp/nocert
  test "$(stat -c %a:%U:%G /etc/velmora/workstation/velmora-client.key)" = 640:root:velmora
  # The second place holds both repositories'"'"' backups and the copy of /etc/velmora.
  test -s /mnt/velmora-backup/pgbackrest/backup/velmora/backup.info
  test "$(stat -c %a:%U /mnt/velmora-backup/velmora-etc/velmora-etc.tar)" = 600:root
  tar -tf /mnt/velmora-backup/velmora-etc/velmora-etc.tar | grep -q "etc/velmora/ca/ca.key"' || fail

step "workstation install and sign-in"
in_root a 'install_packages ./tmp/pkgs/velmora-workstation_*.deb
  workstation
  # srvsetup writes the aliases and then waits at its first message for a person.
  rc=0; su clerk -c "cd && QT_QPA_PLATFORM=offscreen timeout 10 srvsetup" || rc=$?; test "$rc" = 124
  signin
  # An INI this user cannot read is named in the message.
  chmod 0600 /etc/velmora/velmora-install.ini
  not signin 2>/tmp/unreadable
  grep -q "kurulum ayar dosyası okunamıyor (/usr/lib/velmora/velmora-install.ini)" /tmp/unreadable
  chmod 0644 /etc/velmora/velmora-install.ini
  # A user outside the group velmora is told which file he cannot read.
  id stranger >/dev/null 2>&1 || useradd -m stranger
  chmod 0644 /tmp/demo.pass
  not su stranger -c "cd && LD_LIBRARY_PATH=/usr/lib/velmora /usr/lib/velmora/velmora-signin-check admin /tmp/demo.pass" 2>/tmp/nokey
  grep -q "kurulumun istemci sertifikası dosyası okunamıyor (/usr/lib/velmora/velmora-client.key)" /tmp/nokey
  # Whoever holds a workstation'"'"'s files cannot change the pre-login login: the server refuses it.
  not psql -X "host=127.0.0.1 port=$PORT dbname=velmora user=velmoraqwe sslmode=verify-full sslrootcert=/etc/velmora/velmora-ca.crt sslcert=/etc/velmora/velmora-client.crt sslkey=/etc/velmora/velmora-client.key" -c "ALTER ROLE CURRENT_USER PASSWORD '"'"'Kilit.Sifre26'"'"'" 2>/tmp/selfalter
  grep -q "Kendi veritabanı rolünüzü değiştiremezsiniz" /tmp/selfalter
  # Its password changed on the server all the same: the sign-in still works, by its certificate.
  q "ALTER ROLE velmoraqwe PASSWORD '"'"'Kilit.Sifre26'"'"'"
  signin
  # The main program starts and waits for its user (a crash or a missing library ends it).
  rc=0; su clerk -c "cd && QT_QPA_PLATFORM=offscreen timeout 15 Velmora" || rc=$?; test "$rc" = 124' || fail

step "backup, then rows committed"
in_root a 'velmora-backup
  test -n "$(runuser -u postgres -- pgbackrest --config=/etc/velmora/pgbackrest.conf --stanza=velmora --repo=2 --output=json info | grep diff)"
  q "CREATE TABLE public.drill (n integer, phase text)"
  q "INSERT INTO public.drill SELECT g, '"'"'after backup'"'"' FROM generate_series(1, 50) g"
  archived
  q "SELECT count(*) FROM public.drill" > /tmp/drill-count' || fail
cp "$work/a/tmp/drill-count" "$work/drill-count"

step "loss of the server's disk"
in_root a 'pg_ctlcluster 15 main stop -m immediate' || fail
for m in mnt/velmora-backup var/cache/apt/archives dev proc; do umount -R "$work/a/$m"; done
roots=("$work/b")
rm -rf "$work/a"
test -s "$offsite/pgbackrest/backup/velmora/backup.info" || fail

step "build a new root"
new_root b
cp "$work/drill-count" "$work/b/tmp/drill-count"

step "restore on the new root"
in_root b 'install_packages ./tmp/pkgs/velmora-server_*.deb ./tmp/pkgs/velmora-workstation_*.deb
  prepare_server
  velmora-server-setup --restore --backup-dir /mnt/velmora-backup
  test "$(q "SELECT count(*) FROM public.drill")" = "$(cat /tmp/drill-count)"
  test "$(q "SELECT pg_is_in_recovery()")" = f
  tile_matches
  workstation
  signin' || fail

step "point-in-time restore"
in_root b 'q "INSERT INTO public.drill SELECT g, '"'"'early'"'"' FROM generate_series(1, 5) g"
  sleep 2; target="$(q "SELECT to_char(clock_timestamp(), '"'"'YYYY-MM-DD HH24:MI:SS'"'"')")"; sleep 2
  q "INSERT INTO public.drill SELECT g, '"'"'late'"'"' FROM generate_series(1, 5) g"
  archived
  velmora-server-setup --restore --time "$target"
  test "$(q "SELECT count(*) FILTER (WHERE phase = '"'"'early'"'"') || '"'"'/'"'"' || count(*) FILTER (WHERE phase = '"'"'late'"'"') FROM public.drill")" = 5/0
  test "$(q "SELECT pg_is_in_recovery()")" = f
  q "INSERT INTO public.drill VALUES (0, '"'"'after the restore'"'"')"
  tile_matches
  signin
  # The same with a look first: read-only at the target, then promoted.
  archived
  velmora-server-setup --restore --time "$target" --pause
  test "$(q "SELECT pg_is_in_recovery()")" = t
  test "$(q "SELECT count(*) FROM public.drill WHERE phase <> '"'"'after backup'"'"'")" = 5
  velmora-server-setup --promote
  test "$(q "SELECT pg_is_in_recovery()")" = f
  q "INSERT INTO public.drill VALUES (0, '"'"'after the second restore'"'"')"
  # Every restore kept what was left of the data folder under a name of its own.
  test "$(ls -d /var/lib/postgresql/15/main.broken-* | wc -l)" = 3' || fail

step "set-up twice more with --demo"
in_root b 'digest > /tmp/digest.0
  velmora-server-setup --demo
  digest > /tmp/digest.1
  velmora-server-setup --demo
  digest > /tmp/digest.2
  diff /tmp/digest.0 /tmp/digest.1
  diff /tmp/digest.0 /tmp/digest.2
  signin' || fail

step "upgrade"
# The next version of both packages, with a changed INI template.
mkdir -p "$work/b/tmp/next"
for deb in "$OUT"/velmora-server_*.deb "$OUT"/velmora-workstation_*.deb; do
  x="$work/unpacked"; rm -rf "$x"
  dpkg-deb -R "$deb" "$x"
  sed -i 's/^Version: .*/&.1/' "$x/DEBIAN/control"
  [ ! -f "$x/usr/share/velmora/velmora-install.ini" ] || echo "; the next version's template" >> "$x/usr/share/velmora/velmora-install.ini"
  dpkg-deb -b "$x" "$work/b/tmp/next/" >/dev/null
done
in_root b 'md5sum /etc/velmora/velmora-install.ini > /tmp/ini.md5
  apt-get install -y -qq --no-install-recommends ./tmp/next/*.deb
  md5sum -c /tmp/ini.md5
  dpkg -l velmora-server | grep -q "^ii .*\.1 "
  test -L /etc/systemd/system/timers.target.wants/velmora-backup.timer
  signin' || fail

step "remove and purge"
in_root b 'apt-get remove -y -qq velmora-server
  test ! -e /usr/sbin/velmora-backup
  test "$(readlink /etc/systemd/system/velmora-backup.timer)" = /dev/null
  apt-get purge -y -qq velmora-server velmora-workstation
  test ! -e /etc/velmora
  test ! -e /etc/systemd/system/velmora-backup.timer
  test ! -e /etc/systemd/system/timers.target.wants/velmora-backup.timer
  not grep -q velmora-server-setup /etc/postgresql/15/main/pg_hba.conf
  # The database and the backups stay.
  pg_lsclusters | grep -q "^15 *main"
  test -s /mnt/velmora-backup/pgbackrest/backup/velmora/backup.info' || fail
step ""

cleanup; trap - EXIT; rm -rf "$work"
echo "package test: passed in $(( $(date +%s) - started )) s"
