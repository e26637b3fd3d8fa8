#!/usr/bin/env python3
"""Print a text as a C string literal of code page 866 bytes (for framework message texts)."""
import sys
def lit(s):
    out = []
    for b in s.encode('cp866'):
        if b < 0x80 and chr(b) not in '"\\' and 32 <= b < 127:
            out.append(chr(b))
        elif b == 10:
            out.append('\\n')
        elif chr(b) in '"\\':
            out.append('\\' + chr(b))
        else:
            out.append('\\x%02X' % b)
    # keep hex escapes from swallowing following hex digits
    r = ''
    prev_hex = False
    for piece in out:
        if prev_hex and piece[0] in '0123456789abcdefABCDEF':
            r += '" "'
        r += piece
        prev_hex = piece.startswith('\\x')
    return '"' + r + '"'
for a in sys.argv[1:]:
    print(lit(a))
