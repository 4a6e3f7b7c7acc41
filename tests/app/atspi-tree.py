#!/usr/bin/python3
# Reads a program's accessibility tree through AT-SPI, as a screen reader does: the session bus
# gives the accessibility bus, whose registry lists the programs; each node's role, name, states,
# actions and value are read through the AT-SPI interfaces. Run on the session bus of the desktop
# under test.
#   atspi-tree.py enable                     turns assistive technology on (as a screen reader does)
#   atspi-tree.py dump <program>             one line per visible node: role|name|description|states|actions|value
#   atspi-tree.py act <program> <role> <name> <action>
#                                            runs the action of the first visible node of that role and name
#   atspi-tree.py focus <file>               runs until ended, listening to the focus as a screen reader
#                                            does: <file> holds the role|name of the node the focus went
#                                            to last and, on a second line, how many times it went
import os
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

ACCESSIBLE = "org.a11y.atspi.Accessible"
# The bits of AT-SPI's state set this reader tells (AtspiStateType).
STATE_NAMES = {
    4: "checked",
    8: "enabled",
    11: "focusable",
    12: "focused",
    24: "sensitive",
    25: "showing",
    30: "visible",
    41: "checkable",
}


def session():
    bus = dbus.SessionBus()
    return bus, bus.get_object("org.a11y.Bus", "/org/a11y/bus")


def a11y_bus():
    _, launcher = session()
    address = launcher.GetAddress(dbus_interface="org.a11y.Bus")
    return dbus.bus.BusConnection(str(address))


def prop(bus, ref, interface, name):
    obj = bus.get_object(ref[0], ref[1], introspect=False)
    return obj.Get(interface, name, dbus_interface="org.freedesktop.DBus.Properties")


def call(bus, ref, interface, method, *args):
    obj = bus.get_object(ref[0], ref[1], introspect=False)
    return getattr(obj, method)(*args, dbus_interface=interface, timeout=10)


def states(bus, ref):
    words = call(bus, ref, ACCESSIBLE, "GetState")
    bits = int(words[0]) | (int(words[1]) << 32)
    return [name for bit, name in sorted(STATE_NAMES.items()) if bits & (1 << bit)]


def node(bus, ref):
    role = str(call(bus, ref, ACCESSIBLE, "GetRoleName"))
    name = str(prop(bus, ref, ACCESSIBLE, "Name"))
    description = str(prop(bus, ref, ACCESSIBLE, "Description"))
    interfaces = [str(i) for i in call(bus, ref, ACCESSIBLE, "GetInterfaces")]
    actions = []
    if "org.a11y.atspi.Action" in interfaces:
        count = int(prop(bus, ref, "org.a11y.atspi.Action", "NActions"))
        actions = [str(call(bus, ref, "org.a11y.atspi.Action", "GetName", i)) for i in range(count)]
    value = ""
    if "org.a11y.atspi.Value" in interfaces:
        current = float(prop(bus, ref, "org.a11y.atspi.Value", "CurrentValue"))
        low = float(prop(bus, ref, "org.a11y.atspi.Value", "MinimumValue"))
        high = float(prop(bus, ref, "org.a11y.atspi.Value", "MaximumValue"))
        value = "%g in %g..%g" % (current, low, high)
    return role, name, description, states(bus, ref), actions, value


def program(bus, wanted):
    root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    for child in call(bus, root, ACCESSIBLE, "GetChildren"):
        ref = (str(child[0]), str(child[1]))
        try:
            if str(prop(bus, ref, ACCESSIBLE, "Name")) == wanted:
                return ref
        except dbus.DBusException:
            continue
    return None


def walk(bus, ref, depth=0):
    """Every visible node under ref, depth first, with its reference."""
    if depth > 60:
        return
    try:
        info = node(bus, ref)
    except dbus.DBusException:
        return
    if depth > 0 and "visible" not in info[3]:
        return
    yield ref, info
    for child in call(bus, ref, ACCESSIBLE, "GetChildren"):
        yield from walk(bus, (str(child[0]), str(child[1])), depth + 1)


def follow_focus(path):
    """Writes where the focus goes into path, from the programs' focus events. Started before the
    program, whose accessibility layer reads the events listened to when it starts and sends only
    those; each write goes whole into place (a reader never sees half of one)."""
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = a11y_bus()
    moves = 0

    def write(said, count):
        with open(path + ".new", "w") as out:
            out.write("%s\n%d\n" % (said, count))
        os.replace(path + ".new", path)

    def changed(state, on, _detail, _value, *_rest, sender=None, where=None):
        nonlocal moves
        if str(state) != "focused" or not on:
            return
        ref = (str(sender), str(where))
        try:
            said = "%s|%s" % (call(bus, ref, ACCESSIBLE, "GetRoleName"), prop(bus, ref, ACCESSIBLE, "Name"))
        except dbus.DBusException:
            said = "gone|"
        moves += 1
        write(said, moves)

    bus.add_signal_receiver(changed, signal_name="StateChanged", dbus_interface="org.a11y.atspi.Event.Object",
                            sender_keyword="sender", path_keyword="where")
    registry = ("org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
    call(bus, registry, "org.a11y.atspi.Registry", "RegisterEvent", "object:state-changed:focused")
    # The file's first form says the listener is in place.
    write("", 0)
    GLib.MainLoop().run()
    return 0


def main():
    if sys.argv[1] == "enable":
        _, launcher = session()
        launcher.Set("org.a11y.Status", "IsEnabled", dbus.Boolean(True),
                     dbus_interface="org.freedesktop.DBus.Properties")
        return 0
    if sys.argv[1] == "focus":
        return follow_focus(sys.argv[2])
    bus = a11y_bus()
    app = program(bus, sys.argv[2])
    if app is None:
        print("no program named %s on the accessibility bus" % sys.argv[2], file=sys.stderr)
        return 2
    if sys.argv[1] == "dump":
        for _, (role, name, description, state, actions, value) in walk(bus, app):
            print("|".join([role, name, description, ",".join(state), ",".join(actions), value]))
        return 0
    if sys.argv[1] == "act":
        role, name, action = sys.argv[3], sys.argv[4], sys.argv[5]
        for ref, info in walk(bus, app):
            if info[0] == role and info[1] == name and action in info[4]:
                call(bus, ref, "org.a11y.atspi.Action", "DoAction", info[4].index(action))
                return 0
        print("no visible %s named %s with %s" % (role, name, action), file=sys.stderr)
        return 1
    return 2


if __name__ == "__main__":
    sys.exit(main())
