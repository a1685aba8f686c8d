#!/usr/bin/python3
"""The simulated DAC's Bluetooth LE side, on a mock BlueZ (python3-dbusmock's bluez5 template).

It adds the DAC and a second device to the mock through org.freedesktop.DBus.Mock, answers the
FSAPI frames that the app writes to the set-up characteristic by notifying on the other one, and
takes the test's commands as JSON lines on stdin, writing its events as JSON lines on stdout:
  {"cmd": "press_key"}   the user presses the confirm key (set-up state 1 -> 2)
  {"cmd": "reset", "config": {...}}   starts over with another configuration (same key and objects)
  {"cmd": "record"}      prints {"event": "record", ...} with what the DAC saw
  {"cmd": "quit"}
The configuration comes as one JSON object in the first argument (see DEFAULTS).
Written from the DAC's side of the protocol: it shares nothing with the app.
"""

import json
import struct
import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib
from cryptography.hazmat.primitives.asymmetric import padding, rsa

BLUEZ = 'org.bluez'
MOCK = 'org.freedesktop.DBus.Mock'
PROPS = 'org.freedesktop.DBus.Properties'
OBJECT_MANAGER = 'org.freedesktop.DBus.ObjectManager'
DEVICE = 'org.bluez.Device1'
GATT_SERVICE = 'org.bluez.GattService1'
GATT_CHAR = 'org.bluez.GattCharacteristic1'
GATT_DESC = 'org.bluez.GattDescriptor1'

SERVICE_UUID = 'ba905149-2cff-4de6-90e3-13c211528fc0'
NOTIFY_UUID = SERVICE_UUID
WRITE_UUID = 'ba905149-2cff-4de6-90e3-13c211528fc1'
CCCD_UUID = '00002902-0000-1000-8000-00805f9b34fb'

DAC_ADDRESS = 'AA:BB:CC:DD:EE:01'
OTHER_ADDRESS = 'AA:BB:CC:DD:EE:02'

# The DAC's own node addresses.
NODES = {
    0x10101000: 'friendlyName', 0x10102000: 'version', 0x10103000: 'deviceId', 0x10104000: 'mode',
    0x10102100: 'validModes', 0x10115010: 'setupState', 0x10115020: 'keyconfirm', 0x1010A100: 'rsaStatus',
    0x1010A200: 'rsaPublicKey', 0x10106204: 'scan', 0x10106205: 'scanlist', 0x10106208: 'ssid',
    0x10106209: 'setSSID', 0x10106206: 'setPassphrase', 0x10106221: 'connectionStatus', 0x10106223: 'rssi',
    0x10106222: 'ip', 0x10106201: 'interfaceEnable', 0x10106500: 'commitChanges', 0x10301000: 'playStatus',
    0x10301001: 'playControl', 0x10C01000: 'discoverable',
}
ADDRESS = {name: addr for addr, name in NODES.items()}

DEFAULTS = {
    'name': 'Velmora DAC-R4',
    'otherName': 'Living Room Speaker',
    # The mode list: the test places its "Setup" item.
    'modes': [{'id': 'BT', 'name': 'Bluetooth'}, {'id': 'USB', 'name': 'USB'}, {'id': 'SETUP', 'name': 'Setup'}],
    # Networks: "ssid" as text, or "ssidHex" for raw bytes; "privacy"/"wps" a number or a list of bytes;
    # "passphrase" none for an open network.
    'networks': [{'ssid': 'HomeNet', 'privacy': 1, 'wps': 0, 'passphrase': 'correct horse'}],
    'extraNetworks': 0,
    'scanNotifies': True,
    'rsaNotReadyReads': 1,
    'rsaBits': 2048,
    'keyUpperCase': False,
    'connectingReads': 1,
    'ip': 0x0101A8C0,
    'ipZeroReads': 0,
    # {"node": name, "kind": "drop" | "wrongId" | "malformed", "times": n}
    'faults': [],
}


def emit(event):
    sys.stdout.write(json.dumps(event) + '\n')
    sys.stdout.flush()


def ay(data):
    return dbus.Array([dbus.Byte(b) for b in data], signature='y', variant_level=1)


class Dac:
    def __init__(self, bus, config):
        self.bus = bus
        self.key = rsa.generate_private_key(public_exponent=65537, key_size=config['rsaBits'])
        self.reset(config)

    def reset(self, config):
        self.config = config
        self.setup_state = 0
        self.scan_state = 0
        self.mode = 0
        self.rsa_reads = 0
        self.passphrase = None
        self.cipher = None
        self.ssid = None
        self.connection_status = 0
        self.connection_reads = 0
        self.ip_reads = 0
        self.committed = []
        self.frames = []
        self.left_setup = False
        self.faults = [dict(f) for f in config['faults']]
        self.networks = list(config['networks'])
        for i in range(config['extraNetworks']):
            self.networks.append({'ssid': 'Net%03d' % i, 'privacy': 1, 'wps': 0, 'passphrase': 'p%03d' % i})
        self.modes = [dict(m, key=i * 10 + 1) for i, m in enumerate(config['modes'])]

    # --- BlueZ objects -------------------------------------------------------------------------
    def install(self):
        mock = self.bus.get_object(BLUEZ, '/')
        mock.AddAdapter('hci0', 'velmora-test', dbus_interface='org.bluez.Mock')
        self.dev = self.add_device(mock, DAC_ADDRESS, self.config['name'], with_gatt=True)
        self.add_device(mock, OTHER_ADDRESS, self.config['otherName'], with_gatt=False)
        self.bus.add_signal_receiver(self.on_write, signal_name='MethodCalled', dbus_interface=MOCK,
                                     path=self.write_path)

    def add_device(self, mock, address, name, with_gatt):
        path = '/org/bluez/hci0/dev_' + address.replace(':', '_')
        props = {
            'Address': dbus.String(address, variant_level=1),
            'AddressType': dbus.String('public', variant_level=1),
            'Name': dbus.String(name, variant_level=1),
            'Alias': dbus.String(name, variant_level=1),
            'Adapter': dbus.ObjectPath('/org/bluez/hci0', variant_level=1),
            'Paired': dbus.Boolean(False, variant_level=1),
            'Trusted': dbus.Boolean(False, variant_level=1),
            'Blocked': dbus.Boolean(False, variant_level=1),
            'Connected': dbus.Boolean(False, variant_level=1),
            'ServicesResolved': dbus.Boolean(False, variant_level=1),
            'LegacyPairing': dbus.Boolean(False, variant_level=1),
            'RSSI': dbus.Int16(-50, variant_level=1),
            'UUIDs': dbus.Array([SERVICE_UUID] if with_gatt else [], signature='s', variant_level=1),
        }
        connect = ("self.UpdateProperties('%s', {'Connected': dbus.Boolean(True, variant_level=1), "
                   "'ServicesResolved': dbus.Boolean(True, variant_level=1)})" % DEVICE)
        disconnect = ("self.UpdateProperties('%s', {'ServicesResolved': dbus.Boolean(False, variant_level=1), "
                      "'Connected': dbus.Boolean(False, variant_level=1)})" % DEVICE)
        mock.AddObject(path, DEVICE, props, [('Connect', '', '', connect), ('Disconnect', '', '', disconnect),
                                             ('Pair', '', '', ''), ('CancelPairing', '', '', '')],
                       dbus_interface=MOCK)
        added = [(path, DEVICE, props)]
        if with_gatt:
            spath = path + '/service0010'
            cpath = spath + '/char0011'
            dpath = cpath + '/desc0012'
            wpath = spath + '/char0013'
            sprops = {'UUID': dbus.String(SERVICE_UUID, variant_level=1),
                      'Primary': dbus.Boolean(True, variant_level=1),
                      'Device': dbus.ObjectPath(path, variant_level=1),
                      'Includes': dbus.Array([], signature='o', variant_level=1)}
            mock.AddObject(spath, GATT_SERVICE, sprops, [], dbus_interface=MOCK)
            cprops = {'UUID': dbus.String(NOTIFY_UUID, variant_level=1),
                      'Service': dbus.ObjectPath(spath, variant_level=1),
                      'Value': ay(b''),
                      'Notifying': dbus.Boolean(False, variant_level=1),
                      'Flags': dbus.Array(['notify'], signature='s', variant_level=1)}
            start = "self.UpdateProperties('%s', {'Notifying': dbus.Boolean(True, variant_level=1)})" % GATT_CHAR
            stop = "self.UpdateProperties('%s', {'Notifying': dbus.Boolean(False, variant_level=1)})" % GATT_CHAR
            read = "ret = self.props['%s']['Value']" % GATT_CHAR
            mock.AddObject(cpath, GATT_CHAR, cprops, [('StartNotify', '', '', start), ('StopNotify', '', '', stop),
                                                      ('ReadValue', 'a{sv}', 'ay', read)], dbus_interface=MOCK)
            dprops = {'UUID': dbus.String(CCCD_UUID, variant_level=1),
                      'Characteristic': dbus.ObjectPath(cpath, variant_level=1),
                      'Value': ay(b''), 'Flags': dbus.Array(['read', 'write'], signature='s', variant_level=1)}
            mock.AddObject(dpath, GATT_DESC, dprops, [('ReadValue', 'a{sv}', 'ay', "ret = self.props['%s']['Value']" % GATT_DESC),
                                                      ('WriteValue', 'aya{sv}', '', '')], dbus_interface=MOCK)
            wprops = {'UUID': dbus.String(WRITE_UUID, variant_level=1),
                      'Service': dbus.ObjectPath(spath, variant_level=1),
                      'Value': ay(b''),
                      'Flags': dbus.Array(['write'], signature='s', variant_level=1)}
            mock.AddObject(wpath, GATT_CHAR, wprops, [('WriteValue', 'aya{sv}', '', ''),
                                                      ('ReadValue', 'a{sv}', 'ay', read)], dbus_interface=MOCK)
            added += [(spath, GATT_SERVICE, sprops), (cpath, GATT_CHAR, cprops), (dpath, GATT_DESC, dprops),
                      (wpath, GATT_CHAR, wprops)]
            self.notify_obj = self.bus.get_object(BLUEZ, cpath)
            self.write_path = wpath
        for p, iface, pr in added:
            mock.EmitSignal(OBJECT_MANAGER, 'InterfacesAdded', 'oa{sa{sv}}',
                            [dbus.ObjectPath(p), dbus.Dictionary({iface: pr}, signature='sa{sv}')],
                            dbus_interface=MOCK)
        return path

    def notify(self, frame):
        self.notify_obj.UpdateProperties(GATT_CHAR, {'Value': ay(frame)}, dbus_interface=MOCK)

    def notify_node(self, name, value):
        self.notify(bytes([0, 0, 0xC6]) + struct.pack('>I', ADDRESS[name]) + value)

    # --- FSAPI ---------------------------------------------------------------------------------
    def on_write(self, name, args):
        if name != 'WriteValue':
            return
        frame = bytes(args[0])
        try:
            reply = self.handle(frame)
        except Exception as error:  # a fault of this peer: tell the test, answer nothing
            emit({'event': 'error', 'text': repr(error)})
            return
        if reply is not None:
            self.notify(reply)

    def fault_for(self, node):
        for fault in self.faults:
            if fault['node'] == node and fault.get('times', 1) > 0:
                fault['times'] = fault.get('times', 1) - 1
                return fault['kind']
        return None

    def handle(self, frame):
        fid, op = frame[1], frame[2]
        addr = struct.unpack('>I', frame[4:8] if op != 0x02 else frame[3:7])[0]
        node = NODES.get(addr, 'unknown')
        self.frames.append({'id': fid, 'op': op, 'node': node, 'length': len(frame)})
        if op == 0x00:
            reply = self.get(fid, node)
        elif op == 0x04:
            (length,) = struct.unpack('>H', frame[8:10])
            reply = self.set(fid, node, frame[10:10 + length])
        elif op == 0x02:
            key = struct.unpack('>I', frame[7:11])[0]
            reply = self.list_next(fid, node, key)
        else:
            reply = bytes([0, fid, 0xFF, 0])
        fault = self.fault_for(node)
        if fault == 'drop':
            return None
        if fault == 'wrongId':
            return bytes([0, (fid + 77) % 255 + 1]) + reply[2:]
        if fault == 'malformed':
            return bytes([1, fid, 0x80])
        return reply

    @staticmethod
    def get_reply(fid, value):
        return struct.pack('>BBBBBH', 0, fid, 0x80, 1, 0, len(value)) + value

    def get(self, fid, node):
        if node == 'setupState':
            return self.get_reply(fid, bytes([self.setup_state]))
        if node == 'keyconfirm':
            return self.get_reply(fid, b'OK_KEY')
        if node == 'scan':
            return self.get_reply(fid, bytes([self.scan_state]))
        if node == 'rsaStatus':
            self.rsa_reads += 1
            return self.get_reply(fid, bytes([1 if self.rsa_reads > self.config['rsaNotReadyReads'] else 0]))
        if node == 'rsaPublicKey':
            numbers = self.key.public_key().public_numbers()
            text = '%x:%x' % (numbers.e, numbers.n)
            return self.get_reply(fid, (text.upper() if self.config['keyUpperCase'] else text).encode())
        if node == 'connectionStatus':
            if self.connection_status == 1:
                self.connection_reads += 1
                if self.connection_reads > self.config['connectingReads']:
                    self.connection_status = 2 if self.passphrase_matches() else 3
                    self.notify_node('connectionStatus', bytes([self.connection_status]))
            return self.get_reply(fid, bytes([self.connection_status]))
        if node == 'ip':
            self.ip_reads += 1
            value = 0 if self.connection_status != 2 or self.ip_reads <= self.config['ipZeroReads'] else self.config['ip']
            return self.get_reply(fid, struct.pack('>I', value))
        if node == 'friendlyName':
            return self.get_reply(fid, self.config['name'].encode())
        return struct.pack('>BBBBB', 0, fid, 0x80, 1, 5) + b'\x00\x00'

    def set(self, fid, node, value):
        status = 0
        if node == 'scan':
            self.scan_state = 0
            if self.config['scanNotifies']:
                GLib.timeout_add(30, lambda: (self.notify_node('scan', b'\x00'), False)[1])
        elif node == 'mode':
            (self.mode,) = struct.unpack('>I', value)
            if self.mode == 0xFFFFFFFF:
                self.left_setup = True
            elif any(m['key'] == self.mode for m in self.modes):
                self.setup_state = 1
                GLib.timeout_add(20, lambda: (self.notify_node('setupState', bytes([self.setup_state])), False)[1])
            else:
                status = 3
        elif node == 'setPassphrase':
            self.cipher = value.decode('latin-1')
            try:
                self.passphrase = self.key.decrypt(bytes.fromhex(value.decode()), padding.PKCS1v15())
            except Exception:
                self.passphrase = None
                status = 4
        elif node == 'setSSID':
            self.ssid = value.decode('utf-8', 'replace')
        elif node == 'commitChanges':
            self.connection_status = 1
            self.connection_reads = 0
            self.committed.append({'ssid': self.ssid, 'passphraseOk': self.passphrase_matches()})
            emit({'event': 'commit', 'ssid': self.ssid, 'passphraseOk': self.passphrase_matches(),
                  'cipher': self.cipher})
            GLib.timeout_add(10, lambda: (self.notify_node('connectionStatus', b'\x01'), False)[1])
        elif node not in ('interfaceEnable',):
            status = 5
        return bytes([0, fid, 0x84, 1, status])

    def network(self, ssid):
        for n in self.networks:
            if n.get('ssid') == ssid:
                return n
        return None

    def passphrase_matches(self):
        net = self.network(self.ssid)
        if net is None:
            return False
        wanted = net.get('passphrase')
        if wanted is None:
            return self.passphrase is None
        return self.passphrase == wanted.encode('latin-1')

    @staticmethod
    def field(value):
        if isinstance(value, int):
            data = bytes([value])
        elif isinstance(value, list):
            data = bytes(value)
        else:
            data = value
        return struct.pack('>H', len(data)) + data

    def list_next(self, fid, node, key):
        if node == 'validModes':
            items = [(m['key'], [m['id'].encode(), bytes([1]), m['name'].encode(), bytes([0]), bytes([0])])
                     for m in self.modes]
        elif node == 'scanlist':
            items = []
            for i, n in enumerate(self.networks):
                ssid = bytes.fromhex(n['ssidHex']) if 'ssidHex' in n else n['ssid'].encode()
                items.append((i, [ssid, n.get('privacy', 0), n.get('wps', 0)]))
        else:
            return bytes([0, fid, 0x81, 2])
        if key == 0xFFFFFFFF:
            index = 0
        else:
            keys = [k for k, _ in items]
            index = keys.index(key) + 1 if key in keys else len(items)
        if index >= len(items):
            return struct.pack('>BBBBIB', 0, fid, 0x81, 1, key, 0)
        item_key, fields = items[index]
        return struct.pack('>BBBBIB', 0, fid, 0x81, 0, item_key, len(fields)) + b''.join(self.field(f) for f in fields)

    # --- the test's commands -------------------------------------------------------------------
    def command(self, line):
        cmd = json.loads(line)
        if cmd['cmd'] == 'press_key':
            self.setup_state = 2
            self.notify_node('setupState', b'\x02')
            emit({'event': 'pressed'})
        elif cmd['cmd'] == 'record':
            emit({'event': 'record', 'frames': self.frames, 'committed': self.committed, 'mode': self.mode,
                  'leftSetup': self.left_setup, 'rsaReads': self.rsa_reads})
        elif cmd['cmd'] == 'reset':
            config = dict(DEFAULTS)
            config.update(cmd.get('config', {}))
            self.reset(config)
            emit({'event': 'reset'})
        elif cmd['cmd'] == 'quit':
            return False
        return True


def wait_for_bluez(bus, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if bus.name_has_owner(BLUEZ):
            return True
        time.sleep(0.05)
    return False


def main():
    config = dict(DEFAULTS)
    if len(sys.argv) > 1:
        config.update(json.loads(sys.argv[1]))
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    if not wait_for_bluez(bus, 20):
        emit({'event': 'failed', 'text': 'the mock BlueZ did not appear on the bus'})
        return 1
    dac = Dac(bus, config)
    dac.install()
    loop = GLib.MainLoop()

    def on_stdin(source, condition):
        line = source.readline()
        if not line:
            loop.quit()
            return False
        if line.strip() and not dac.command(line):
            loop.quit()
            return False
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_stdin)
    emit({'event': 'ready', 'address': DAC_ADDRESS})
    loop.run()
    return 0


if __name__ == '__main__':
    sys.exit(main())
