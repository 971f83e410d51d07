# Cuts each line of a Shift-JIS file (CR LF ends) into pieces of at most N bytes, never
# inside a double-byte character, each piece ending in CR LF, to the standard output.
# usage: cut-at-chars.py N IN
import sys

n = int(sys.argv[1])
lead = [0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC for b in range(256)]
with open(sys.argv[2], "rb") as f:
    data = f.read()
lines = data.split(b"\r\n")
if data.endswith(b"\r\n"):
    lines.pop()
out = []
for line in lines:
    start = 0
    while len(line) - start > n:
        cut = start + n
        # A byte outside the lead range always ends a character: the run of lead-range
        # bytes before the cut pairs up from its start, so an odd run ends in a lead byte.
        k = 0
        while cut - 1 - k >= start and lead[line[cut - 1 - k]]:
            k += 1
        if k % 2:
            cut -= 1
        if cut == start:
            cut = start + 2
        out.append(line[start:cut])
        start = cut
    out.append(line[start:])
sys.stdout.buffer.write(b"\r\n".join(out) + b"\r\n")
