#!/bin/sh
# Runs the keyword index builder on the data tree and the books.
#   build_keyword_index.sh <builder> <data tree> <books folder>
set -eu
exec "$1" "$2" "$3"
