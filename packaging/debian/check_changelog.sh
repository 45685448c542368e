#!/bin/sh
# check_changelog.sh CHANGELOG VERSION: the newest entry of the package's changelog must be the
# project's version, so that a version bump without its changelog entry fails the tests.
set -eu
newest=$(dpkg-parsechangelog -l "$1" -S Version)
if [ "$newest" != "$2" ]; then
    echo "$1: the newest entry is version $newest, the project is version $2." >&2
    echo "Add an entry for $2 at its top." >&2
    exit 1
fi
