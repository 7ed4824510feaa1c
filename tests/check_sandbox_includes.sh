#!/usr/bin/env bash
# Fails when a file of the sandbox includes the client's storefront,
# settings, checkout or any ui/ folder: the sandbox shares only services/
# with the client (the cipher, the button check, the form encoding).
set -u
root=${1:-.}
cd "$root" || exit 2
hits=$(grep -rn -E '^\s*#\s*include\s*"((storefront|settings|checkout)/|([^"]*/)?ui/)' \
  --include='*.cpp' --include='*.h' sandbox 2>/dev/null || true)
if [ -n "$hits" ]; then
  echo "The sandbox may include only services/ from the client:"
  echo "$hits"
  exit 1
fi
echo "sandbox include check: 1 passed, 0 failed"
