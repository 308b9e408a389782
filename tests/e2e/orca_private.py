# Runs Debian's Orca as a private screen reader for one test: under a process name of its own,
# so that it neither refuses to start beside another user's Orca nor is taken for one, and with
# its debug file written line by line, so that what it said can be read as soon as it says it.
#
#   /usr/bin/python3 orca_private.py ORCA-OPTIONS...      (never --replace: it ends every Orca)
import builtins
import ctypes
import importlib.machinery
import importlib.util
import sys

if '--replace' in sys.argv or '-r' in sys.argv:
    sys.exit('orca_private.py: --replace would end every Orca on the machine')

loader = importlib.machinery.SourceFileLoader('orca_command', '/usr/bin/orca')
command = importlib.util.module_from_spec(importlib.util.spec_from_loader('orca_command', loader))
loader.exec_module(command)


def own_process_name(_name):
    ctypes.CDLL('libc.so.6').prctl(15, b'orca-private', 0, 0, 0)   # PR_SET_NAME
    return True


command.setProcessName = own_process_name
command.otherOrcas = lambda: []                   # the Orcas of other sessions are none of ours
command.open = lambda path, mode='r': builtins.open(path, mode, buffering=1)
sys.argv[0] = 'orca'
sys.exit(command.main())
