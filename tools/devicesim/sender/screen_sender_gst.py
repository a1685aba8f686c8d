#!/usr/bin/python3
"""The player's H.265 screen sender for the simulator, on GStreamer's webrtcbin.

Same JSON-lines protocol as screen_sender_aiortc.py ("freeze" included); it also trickles its ICE candidates as
{"event":"candidate","candidate","sdpMLineIndex"} events.
"""
import json
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstWebRTC", "1.0")
gi.require_version("GstSdp", "1.0")
gi.require_version("Nice", "0.1")
from gi.repository import GLib, Gst, GstSdp, GstWebRTC, Nice  # noqa: E402

Gst.init(None)
loop = GLib.MainLoop()
state = {}


def emit(event):
    sys.stdout.write(json.dumps(event) + "\n")
    sys.stdout.flush()


def attach(channel):
    state["channel"] = channel

    def on_message(ch, text):
        emit({"event": "channel_message", "label": ch.props.label, "text": text})
        try:
            msg = json.loads(text)
        except ValueError:
            return
        if msg.get("type") == "touch_init" and state.get("touch_ready", True):
            ready = json.dumps({"type": "touch_ready", "width": state["touch_width"], "height": state["touch_height"]})
            delay = int(state.get("touch_ready_delay_ms", 0))
            if delay > 0:
                GLib.timeout_add(delay, lambda: ch.send_string(ready) and False)
            else:
                ch.send_string(ready)

    channel.connect("on-message-string", on_message)
    channel.connect("on-open", lambda ch: emit({"event": "channel_open", "label": ch.props.label}))


def start(cmd):
    width, height = int(cmd.get("width", 1280)), int(cmd.get("height", 720))
    fps = int(cmd.get("fps", 30))
    state.update(width=width, height=height, touch_ready=cmd.get("touch_ready", True),
                 touch_ready_delay_ms=cmd.get("touch_ready_delay_ms", 0),
                 touch_width=int(cmd.get("touch_width", width)), touch_height=int(cmd.get("touch_height", height)))
    encoder = "x265enc tune=zerolatency speed-preset=ultrafast key-int-max=30 ! rtph265pay config-interval=-1 ! " \
              "application/x-rtp,media=video,encoding-name=H265,payload=98"
    if cmd.get("codec") == "H264":
        encoder = "openh264enc ! h264parse ! rtph264pay config-interval=-1 ! " \
                  "application/x-rtp,media=video,encoding-name=H264,payload=96"
    pipeline = Gst.parse_launch(
        "videotestsrc is-live=true pattern=ball ! video/x-raw,width=%d,height=%d,framerate=%d/1 ! videoconvert ! "
        "valve name=gate drop=false ! %s ! valve name=rtpgate drop=%s drop-mode=forward-sticky-events ! "
        "webrtcbin name=send bundle-policy=max-bundle"
        % (width, height, fps, encoder, "true" if cmd.get("frozen") else "false"))
    webrtc = pipeline.get_by_name("send")
    state["pipeline"] = pipeline
    state["webrtc"] = webrtc
    # libnice ignores loopback interfaces: it is told the one address to use, and its agent object
    # is kept alive as long as the pipeline.
    ice = webrtc.get_property("ice-agent")
    state["ice"] = ice
    agent = ice.get_property("agent")
    state["agent"] = agent
    address = Nice.Address()
    address.set_from_string(cmd.get("address", "127.0.0.1"))
    agent.add_local_address(address)

    def on_candidate(_, mline, candidate):
        emit({"event": "candidate", "candidate": candidate, "sdpMLineIndex": mline})

    def on_offer_created(promise, _):
        reply = promise.get_reply()
        offer = reply.get_value("offer") if reply and reply.has_field("offer") else None
        if offer is None or offer.sdp is None:
            emit({"event": "error", "message": "offer: %s" % (reply.to_string() if reply else "no reply")})
            return
        webrtc.emit("set-local-description", offer, Gst.Promise.new())
        # A frameless sender shuts its gate once the offer exists (the encoder needed a picture
        # for it). The pictures the encoder already held never leave either: the gate before
        # webrtcbin lets only the stream's caps through, which is all the offer needs.
        if cmd.get("frozen"):
            pipeline.get_by_name("gate").set_property("drop", True)
        emit({"event": "offer", "sdp": offer.sdp.as_text()})

    def on_negotiation_needed(element):
        element.emit("create-offer", None, Gst.Promise.new_with_change_func(on_offer_created, None))

    webrtc.connect("on-ice-candidate", on_candidate)
    webrtc.connect("on-negotiation-needed", on_negotiation_needed)
    webrtc.connect("notify::connection-state",
                   lambda el, _: emit({"event": "state", "state": el.get_property("connection-state").value_nick}))
    pipeline.set_state(Gst.State.READY)
    if cmd.get("channel", "device") == "device":
        attach(webrtc.emit("create-data-channel", "control", None))
    pipeline.set_state(Gst.State.PLAYING)


def handle(cmd):
    what = cmd.get("cmd")
    webrtc = state.get("webrtc")
    if what == "start":
        start(cmd)
    elif what == "answer" and webrtc:
        ok, message = GstSdp.SDPMessage.new_from_text(cmd["sdp"])
        answer = GstWebRTC.WebRTCSessionDescription.new(GstWebRTC.WebRTCSDPType.ANSWER, message)
        webrtc.emit("set-remote-description", answer, Gst.Promise.new())
    elif what == "candidate" and webrtc:
        if cmd.get("candidate"):
            webrtc.emit("add-ice-candidate", int(cmd.get("sdpMLineIndex") or 0), cmd["candidate"])
    elif what == "freeze" and state.get("pipeline"):
        # No new pictures from here on; the connection and the channel stay up.
        state["pipeline"].get_by_name("gate").set_property("drop", True)
    elif what == "send" and state.get("channel"):
        state["channel"].send_string(cmd.get("text", ""))
    elif what == "stop":
        if state.get("pipeline"):
            state["pipeline"].set_state(Gst.State.NULL)
        loop.quit()


def on_stdin(channel, condition):
    if condition & (GLib.IO_HUP | GLib.IO_ERR):
        loop.quit()
        return False
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    try:
        handle(json.loads(line))
    except Exception as error:  # report and keep serving
        emit({"event": "error", "message": str(error)})
    return True


GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, on_stdin)
loop.run()
