#!/usr/bin/env bash
# With no Xvfb on the PATH, run-xvfb.sh skips (77) on a developer's machine but fails under CI,
# so the window tests cannot vanish from a CI run.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
env -i PATH=/nonexistent /bin/bash "$here/run-xvfb.sh" /bin/true >/dev/null
local_code=$?
env -i CI=true PATH=/nonexistent /bin/bash "$here/run-xvfb.sh" /bin/true >/dev/null
ci_code=$?
echo "without CI: $local_code, with CI=true: $ci_code"
[ "$local_code" -eq 77 ] && [ "$ci_code" -eq 1 ]
