#!/usr/bin/env bash
# Installs what is missing, builds everything and launches Trevalin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
if [ -x build/ui/trevalin ]; then
  exec build/ui/trevalin "$@"
fi
echo "Trevalin: everything built, but the application window is not built yet." >&2
