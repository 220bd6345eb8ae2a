#!/bin/sh
# Builds hello with plain fpc, without make: the unit Secrets is written
# from messages.txt before the compiler runs (left as it is when its texts
# did not change, so that fpc compiles it again only when they did).
#   OMBRELIS_KEY=<clé> ./build.sh
set -e
ombrelis-cli --messages-file messages.txt --named --encoding utf-8 --unit Secrets
[ ! Secrets.pas -nt Secrets.ppu ] || rm -f Secrets.ppu Secrets.o
fpc -Mobjfpc -Sh hello.pas
