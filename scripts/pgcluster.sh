# Sourced by the test scripts: starts a throw-away PostgreSQL cluster on
# loopback (port PLUMAVEX_PG_PORT, default 55432), exports PLUMAVEX_TEST_PG
# for the database suites, and stops and removes the cluster however the
# calling script ends.
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
PGDIR=$(mktemp -d /tmp/plumavex-pg.XXXXXX)
PGPORT=${PLUMAVEX_PG_PORT:-55432}
RUNAS=()
if [ "$(id -u)" -eq 0 ]; then
  id plumavex-test >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin plumavex-test
  chown plumavex-test "$PGDIR"
  RUNAS=(runuser -u plumavex-test --)
fi
cleanup() {
  "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGDIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PGDIR"
}
trap cleanup EXIT
"${RUNAS[@]}" "$PGBIN/initdb" -D "$PGDIR/data" -U pvtest -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
# Members of the role pvpassword log in with a password over TCP, so tests
# can check what a client sends as the password; everyone else is trusted.
"${RUNAS[@]}" sed -i '1i host all +pvpassword 127.0.0.1/32 scram-sha-256' "$PGDIR/data/pg_hba.conf"
"${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGDIR/data" -l "$PGDIR/log" -w \
  -o "-c listen_addresses=127.0.0.1 -c port=$PGPORT -c unix_socket_directories=$PGDIR -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null

export PLUMAVEX_TEST_PG="127.0.0.1:$PGPORT:pvtest"
