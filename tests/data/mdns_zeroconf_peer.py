"""A stock mDNS responder for discovery tests: publishes players and takes commands on stdin.

Arguments: the address to announce on, then one JSON object per player:
{"name": "Kitchen Player", "port": 5000, "server": "kitchen.local.", "addresses": ["10.77.0.2"],
 "properties": {"device_model": "VX-200", "sn": "SN0002"}}
Commands: "quit".
"""
import json
import socket
import sys

from zeroconf import IPVersion, ServiceInfo, Zeroconf

TYPE = "_vlmctrl._tcp.local."


def main():
    ip = sys.argv[1]
    zc = Zeroconf(interfaces=[ip], ip_version=IPVersion.V4Only)
    infos = []
    for spec in sys.argv[2:]:
        p = json.loads(spec)
        info = ServiceInfo(TYPE, p["name"] + "." + TYPE,
                           addresses=[socket.inet_aton(a) for a in p.get("addresses", [ip])],
                           port=p.get("port", 5000), properties=p.get("properties", {}),
                           server=p.get("server", "player.local."))
        zc.register_service(info, allow_name_change=False)
        infos.append(info)
    print("ready", flush=True)
    for line in sys.stdin:
        if line.strip() == "quit":
            break
    for info in infos:
        zc.unregister_service(info)
    zc.close()


if __name__ == "__main__":
    main()
