#!/bin/sh
# no-fork.sh BINARY...: none of the plug-in binaries imports fork. A plug-in
# lives in a host's large, many-threaded process; its helpers are started
# with posix_spawn.
command -v nm >/dev/null || exit 77
status=0
for binary in "$@"; do
    if nm -D --undefined-only "$binary" | grep -q -w -E 'fork|vfork'; then
        echo "$binary imports fork"
        status=1
    fi
done
exit $status
