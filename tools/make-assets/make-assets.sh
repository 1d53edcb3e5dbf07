#!/usr/bin/env bash
# Regenerates assets/ from make_assets.py. Not part of the build: the committed files are used.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
command -v sox >/dev/null && command -v lame >/dev/null || apt-get install -y -qq sox lame
python3 "$here/make_assets.py" "$here/../../assets"
