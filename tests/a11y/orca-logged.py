#!/usr/bin/python3
"""Starts Debian's Orca (/usr/bin/orca, same arguments) with its debug file line-buffered, so
that each "SPEECH OUTPUT" line is in the file as soon as Orca speaks it. Orca refuses to start
while any other Orca of the same user runs, even one on another display and bus; this one has
its own, so that check is left out."""

import builtins
import importlib.machinery
import importlib.util
import sys

loader = importlib.machinery.SourceFileLoader('orca_launcher', '/usr/bin/orca')
launcher = importlib.util.module_from_spec(importlib.util.spec_from_loader('orca_launcher', loader))
loader.exec_module(launcher)
launcher.otherOrcas = lambda: []
launcher.open = lambda name, mode='r': builtins.open(name, mode, buffering=1)
sys.argv[0] = '/usr/bin/orca'
sys.exit(launcher.main())
