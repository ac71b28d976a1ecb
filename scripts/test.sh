#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL cluster on
# loopback, and runs every test: the database suites once on SQLite and once
# on PostgreSQL. The cluster is stopped and removed however the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh

source scripts/pgcluster.sh
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
