#!/usr/bin/python3
"""A Secret Service that takes the bus name and never answers: what a locked keyring waiting on a prompt, or
a keyring daemon that hangs, looks like to its callers. Every call it receives is appended to the log file
named on the command line (one line: interface.method), so a test can tell whether anyone asked.

Runs with the system's python3 (GObject introspection); stopped by its process id."""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

LOG = sys.argv[1]
XML = """<node>
  <interface name="org.freedesktop.Secret.Service">
    <method name="OpenSession"><arg type="s" direction="in"/><arg type="v" direction="in"/>
      <arg type="v" direction="out"/><arg type="o" direction="out"/></method>
    <method name="SearchItems"><arg type="a{ss}" direction="in"/>
      <arg type="ao" direction="out"/><arg type="ao" direction="out"/></method>
    <method name="ReadAlias"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
</node>"""
held = []


def called(connection, sender, path, interface, method, params, invocation):
    with open(LOG, "a") as f:
        f.write(f"{interface}.{method}\n")
    held.append(invocation)  # never answered


def acquired(connection, name):
    info = Gio.DBusNodeInfo.new_for_xml(XML)
    for iface in info.interfaces:
        connection.register_object("/org/freedesktop/secrets", iface, called, None, None)


open(LOG, "a").close()
Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.secrets", Gio.BusNameOwnerFlags.NONE, acquired, None, None)
GLib.MainLoop().run()
