#!/usr/bin/env bash
# --check-binary beside GNU grep -F -f on the same forms and the same file:
# 400 MiB of random bytes with one message planted near the end, the forms
# of 5 and of 200 messages (Windows-1252, UTF-8 and UTF-16LE, as the listing
# of a Windows-1252 program is searched), each timed with hyperfine, and the
# page-cache read of the file (cat) beside them as the floor.
# Usage: check_binary_vs_grep.sh OMBRELIS_CLI
set -euo pipefail
cli="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

head -c 400M /dev/urandom >program.bin
python3 - <<'PY'
import os, random
random.seed(1252)
words = "secret mot passe été Noël déjà clé serveur adresse jeton accès base données forêt à où".split()
messages = [f"Message {i} :" + "".join(" " + random.choice(words) for _ in range(4)) for i in range(200)]
for count in (5, 200):
    with open(f"messages{count}.txt", "w", encoding="utf-8") as out:
        out.write("\n".join(messages[:count]) + "\n")
    forms = []
    for message in messages[:count]:
        for form in (message.encode("cp1252"), message.encode("utf-8"), message.encode("utf-16-le")):
            if form not in forms:
                forms.append(form)
    with open(f"forms{count}.txt", "wb") as out:
        out.write(b"\n".join(forms) + b"\n")
# One message, in UTF-16LE, 4 KiB before the end: every search reads it all.
with open("program.bin", "r+b") as program:
    program.seek(os.path.getsize("program.bin") - 4096)
    program.write(messages[3].encode("utf-16-le"))
PY
for count in 5 200; do
    "$cli" -k 'une clé' --messages-file "messages$count.txt" -o "listing$count.dta" >/dev/null
done

hyperfine -N --warmup 3 --runs 15 --ignore-failure --export-json times.json \
    -n "ombrelis-cli, 5 messages" "$cli --check-binary program.bin -o listing5.dta --encoding windows-1252" \
    -n "grep -F, 5 messages" "sh -c 'LC_ALL=C grep -c -a -F -f forms5.txt program.bin'" \
    -n "ombrelis-cli, 200 messages" "$cli --check-binary program.bin -o listing200.dta --encoding windows-1252" \
    -n "grep -F, 200 messages" "sh -c 'LC_ALL=C grep -c -a -F -f forms200.txt program.bin'" \
    -n "cat" "cat program.bin" >/dev/null

python3 - <<'PY'
import json
runs = {r["command"]: r["median"] * 1000 for r in json.load(open("times.json"))["results"]}
print(f"page-cache read of 400 MiB (cat): {runs['cat']:.1f} ms")
for count in (5, 200):
    ours, grep = runs[f"ombrelis-cli, {count} messages"], runs[f"grep -F, {count} messages"]
    verdict = "met" if ours <= grep else "NOT met"
    print(f"{count:3} messages: ombrelis-cli {ours:.1f} ms, grep -F {grep:.1f} ms, ratio {ours / grep:.2f} (goal 1.0: {verdict})")
PY
