#!/usr/bin/env bash
# Runs delatin_mesh.mjs with the npm package delatin pinned in package.json.
# On first use installs it with `npm ci` (from package-lock.json) into
# build/node of this tree; the tests and scripts/setup never install it.
#
# Usage: delatin_mesh.sh HEIGHTS WIDTH HEIGHT REPEATS MAXERROR...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$here/../build/node
if ! command -v node >/dev/null; then
  echo "node is not installed (scripts/setup benchmarks installs Debian's nodejs)" >&2
  exit 3
fi
if [ ! -f "$prefix/node_modules/delatin/package.json" ] ||
   ! cmp -s "$here/package-lock.json" "$prefix/package-lock.json"; then
  mkdir -p "$prefix"
  cp "$here/package.json" "$here/package-lock.json" "$prefix/"
  (cd "$prefix" && npm ci --ignore-scripts --no-audit --no-fund >&2)
fi
exec node "$here/delatin_mesh.mjs" "$prefix" "$@"
