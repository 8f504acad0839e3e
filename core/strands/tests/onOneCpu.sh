#!/bin/sh
# Runs the command pinned to the first CPU this process may use (CPU 0 need not be one of them,
# in a container or under taskset).
first=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
exec taskset -c "$first" "$@"
