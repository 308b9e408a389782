#!/usr/bin/env python3
# Writes the seed corpora (corpus/TARGET/NAME): readable cases each target starts from. The
# inputs are read as Input (oracle.h) reads them: a choice among n is two bytes, little-endian,
# taken modulo n; a run is its length as a choice, then its bytes.
import os, random, struct, sys

here = os.path.dirname(os.path.abspath(__file__))

def choice(k):
    return struct.pack('<H', k)

def run(data):
    return choice(len(data)) + data

def write(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)

# outside text: the first run, then the rest as the second input.
for name, first, second in [
        ('plain-path', b'/home/ann/drive_c', b'/home/ann/drive_c/'),
        ('latin1', b'caf\xe9', b'caf\xc3\xa9'),
        ('controls', b'a\nhintro: forged\x1b[8m\x7f\x00', b'a\\nhintro: forged'),
        ('override', 'txt.\u202eexe\u2066\u200f\u061c\u2028'.encode(), b'txt.\\u202eexe'),
        ('c1', b'\xc2\x85\xc2\x9b1m\x9b', b'\\u0085'),
        ('not-utf8', b'\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe2\x80', 'a\U0001F4D6z'.encode()),
        ('backslashes', b'\\\\x41\\', b'\\x41')]:
    data = first + second
    write('outsidetext', name, choice(len(first)) + data)

# the command line: arguments between NUL bytes, variables after \x01.
for name, args in [
        ('none', []),
        ('open', [b'--open', b'caf\xe9 doom']),
        ('open-system', [b'--open=doom', b'--system', b'd\xffs']),
        ('list', [b'--list']),
        ('help', [b'--help-all']),
        ('toolkit', [b'-platform', b'offscreen', b'-style=\xc0\xaf', b'-reverse', b'--qwindowtitle=a=b']),
        ('display', [b'\x01DISPLAY=:1\nx', b'\x01QT_QPA_PLATFORM=xcb', b'-display=:2\x1b']),
        ('unknown', [b'--x\x1b[2J=1', b'stray\n']),
        ('missing-value', [b'-platform']),
        ('twice', [b'--open', b'a', b'--open', b'b', b'--vocabulary'])]:
    write('commandline', name, b'\0'.join(args))

# the search: terms (each a run and how it is read), then which titles to look among.
def search(terms):
    data = choice(len(terms))
    for t in terms:
        data += run(t.encode()) + b'\x01'
    return data + bytes(random.Random(len(terms)).getrandbits(8) for _ in range(160))
for name, terms in [('doom', ['doom']), ('two-words', ['sonic', 'cd']), ('apostrophe', ["Krusty's"]),
                    ('digits', ['3-D']), ('case', ['MONKEY', 'island']), ('nothing', []),
                    ('marks', ['caf\u00e9', '\u202edoom'])]:
    write('titlesearch', name, search(terms))

# host files: trees of random choices.
rng = random.Random(7)
for i in range(8):
    write('hostfiles', 'tree-%d' % i, bytes(rng.getrandbits(8) for _ in range(300)))

# the search service: interface, member, path, then the arguments by type.
INTERFACES = ['shell', 'krunner', 'introspectable', 'properties', 'peer', 'none', 'other']
MEMBERS = ['GetInitialResultSet', 'GetSubsearchResultSet', 'GetResultMetas', 'ActivateResult', 'LaunchSearch',
           'Actions', 'Match', 'Run', 'Teardown', 'SetActivationToken', 'Introspect', 'Get', 'GetAll', 'Set',
           'Ping', 'Nothing']
COUNTS = [0, 1, 2, 3, 16, 255, 256, 1000, 4096, 65535, 65536, 100000, 450000, 1 << 20, 4 << 20]
def text(s, copies=1):
    return run(s.encode()) + (choice(1) if copies == 1 else choice(0) + choice(COUNTS.index(copies)))
def texts(items, same=False):
    data = choice(COUNTS.index(len(items))) + text(items[0]) + (b'\x01' if same else b'\x00')
    for s in items[1:9] if not same else []:
        data += text(s)
    return data
def call(interface, member, *args):
    data = choice(INTERFACES.index(interface)) + choice(MEMBERS.index(member)) + choice(1) + choice(len(args))
    for kind, value in args:
        data += choice(kind) + value
    return data
S, AS, U = 0, 1, 2
for name, data in [
        ('initial', call('shell', 'GetInitialResultSet', (AS, texts(['doom'])))),
        ('subsearch', call('shell', 'GetSubsearchResultSet', (AS, texts(['DOS/Doom', 'Sega 32X/Doom'])), (AS, texts(['doo'])))),
        ('metas', call('shell', 'GetResultMetas', (AS, texts(['DOS/Doom', 'Sega CD/Sonic CD'])))),
        ('metas-many', call('shell', 'GetResultMetas', (AS, texts(['DOS/Doom'] * 4096, same=True)))),
        ('activate', call('shell', 'ActivateResult', (S, text('DOS/Doom')), (AS, texts(['doom'])), (U, b'\0\0\0\0'))),
        ('launch', call('shell', 'LaunchSearch', (AS, texts(['doom'])), (U, b'\1\0\0\0'))),
        ('match', call('krunner', 'Match', (S, text('doom')))),
        ('match-long', call('krunner', 'Match', (S, text('d', 65536)))),
        ('actions', call('krunner', 'Actions')),
        ('run', call('krunner', 'Run', (S, text('DOS/Doom')), (S, text('')))),
        ('describe', call('introspectable', 'Introspect')),
        ('wrong-types', call('shell', 'GetInitialResultSet', (U, b'\1\2\3\4'), (S, text('x')))),
        ('getall', call('properties', 'GetAll', (S, text('org.kde.krunner1'))))]:
    write('searchservice', name, data)
