#!/usr/bin/python3
"""The player's screen sender for the simulator, speaking from the device's side.

It offers one H.264 video track of a synthetic player screen (and, when asked, the "control"
data channel) and talks JSON lines with the simulator: commands on stdin, events on stdout.

Commands: {"cmd":"start","width","height","fps","address","channel":"device"|"no_application",
"touch_ready":true|false,"touch_ready_delay_ms","touch_width","touch_height","frozen","greeting"}, {"cmd":"answer","sdp"}, {"cmd":"candidate","candidate","sdpMid",
"sdpMLineIndex"}, {"cmd":"send","text"}, {"cmd":"freeze"}, {"cmd":"stop"}.
Events: {"event":"offer","sdp"}, {"event":"channel_open","label"}, {"event":"channel_message",
"label","text"}, {"event":"state","state"}, {"event":"error","message"}.

The picture: a grid, a frame counter and the send time in milliseconds as bar codes of 16 px
blocks in the top rows, the last touch point as a cross, the last text's bytes as a bar code.
"""
import asyncio
import fractions
import json
import sys
import time

import numpy

import aioice.ice
from aiortc import RTCConfiguration, RTCPeerConnection, RTCSessionDescription, VideoStreamTrack
from aiortc.rtcrtpsender import RTCRtpSender
from aiortc.sdp import candidate_from_sdp
from av import VideoFrame

BLOCK = 16


def emit(event):
    sys.stdout.write(json.dumps(event) + "\n")
    sys.stdout.flush()


def draw_bits(img, row, value, bits):
    """One bar code row: `bits` blocks, most significant first, white for 1."""
    for i in range(bits):
        on = (value >> (bits - 1 - i)) & 1
        x = i * BLOCK
        if x + BLOCK > img.shape[1]:
            break
        img[row * BLOCK:(row + 1) * BLOCK, x:x + BLOCK] = 255 if on else 0


class ScreenTrack(VideoStreamTrack):
    def __init__(self, state, width, height, fps):
        super().__init__()
        self.state = state
        self.width = width - width % 2
        self.height = height - height % 2
        self.fps = fps
        self.count = 0
        self.start = None
        base = numpy.full((self.height, self.width, 3), 40, dtype=numpy.uint8)
        base[::64, :, :] = 90
        base[:, ::64, :] = 90
        self.base = base

    async def recv(self):
        if self.start is None:
            self.start = time.time()
        self.count += 1
        target = self.start + self.count / self.fps
        delay = target - time.time()
        if delay > 0:
            await asyncio.sleep(delay)
        while self.state.get("frozen"):
            await asyncio.sleep(0.05)
        img = self.base.copy()
        now_ms = int(time.time() * 1000)
        draw_bits(img, 0, now_ms & ((1 << 48) - 1), 48)
        draw_bits(img, 1, self.count & 0xFFFFFFFF, 32)
        touch = self.state.get("touch")
        if touch:
            # Touch positions are in the player's touch space; the cross goes where they fall on the picture.
            x = int(touch[0] * self.width / max(1, self.state["touch_width"]))
            y = int(touch[1] * self.height / max(1, self.state["touch_height"]))
            if 0 <= x < self.width and 0 <= y < self.height:
                img[max(0, y - 20):y + 20, max(0, x - 2):x + 2] = (0, 0, 255)
                img[max(0, y - 2):y + 2, max(0, x - 20):x + 20] = (0, 0, 255)
        text = self.state.get("text", "").encode("utf-8")[:16]
        for i, b in enumerate(text):
            row = 3 + i // 4
            if (row + 1) * BLOCK <= self.height:
                sub = img[:, (i % 4) * 8 * BLOCK:, :]
                draw_bits(sub, row, b, 8)
        frame = VideoFrame.from_ndarray(img, format="bgr24")
        frame.pts = self.count * int(90000 / self.fps)
        frame.time_base = fractions.Fraction(1, 90000)
        return frame


async def main():
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    state = {}
    pc = None
    channel_holder = {}

    def attach(channel, own):
        # The app may write on a channel this sender opened as soon as its own side is open,
        # which can be before the acknowledgement of the open has reached this side: aiortc then
        # delivers the message on a channel still "connecting", where a send would raise. What
        # is sent meanwhile goes out once the channel opens.
        held = []

        def send(text):
            if channel.readyState == "open":
                channel.send(text)
            elif channel.readyState == "connecting":
                held.append(text)

        # The player speaks first on a channel of its own when it has one. The app opens its own
        # channel when the player's has not reached it soon enough, and drops that one once the
        # player's arrives: nothing the player says unasked may go there.
        if own or not channel_holder.get("own"):
            channel_holder.update(send=send, own=own)

        @channel.on("open")
        def on_open():
            emit({"event": "channel_open", "label": channel.label})
            # What the player says as soon as its channel is open, before anything is asked.
            if channel_holder.get("send") is send:
                for text in state.pop("greeting", []):
                    channel.send(text)
            while held and channel.readyState == "open":
                channel.send(held.pop(0))

        def handle(message):
            emit({"event": "channel_message", "label": channel.label, "text": message})
            try:
                msg = json.loads(message)
            except ValueError:
                return
            kind = msg.get("type")
            if kind == "touch_init" and state.get("touch_ready", True):
                ready = json.dumps({"type": "touch_ready", "width": state["touch_width"], "height": state["touch_height"]})
                delay = int(state.get("touch_ready_delay_ms", 0))
                if delay > 0:
                    asyncio.get_running_loop().call_later(delay / 1000.0, send, ready)
                else:
                    send(ready)
            elif kind == "touch_stream":
                state["touch"] = (msg.get("x", 0), msg.get("y", 0))
            elif kind == "input_text":
                state["text"] = msg.get("text", "")

        @channel.on("message")
        def on_message(message):
            if not isinstance(message, str):
                return
            # An exception out of this handler would end aiortc's receiving for the whole
            # connection, and nothing more from the app would arrive: it is reported instead.
            try:
                handle(message)
            except Exception as error:
                emit({"event": "error", "message": "channel message: %s" % error})

        if channel.readyState == "open":
            on_open()

    while True:
        line = await reader.readline()
        if not line:
            break
        try:
            cmd = json.loads(line)
        except ValueError:
            continue
        what = cmd.get("cmd")
        try:
            if what == "start":
                address = cmd.get("address", "127.0.0.1")
                # Host candidates on the one loopback address the test network has.
                aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: [address]
                state.update(width=int(cmd.get("width", 1280)), height=int(cmd.get("height", 720)),
                             touch_ready=cmd.get("touch_ready", True),
                             touch_ready_delay_ms=cmd.get("touch_ready_delay_ms", 0), frozen=bool(cmd.get("frozen")),
                             greeting=list(cmd.get("greeting", [])))
                state.update(touch_width=int(cmd.get("touch_width", state["width"])),
                             touch_height=int(cmd.get("touch_height", state["height"])))
                pc = RTCPeerConnection(RTCConfiguration(iceServers=[]))

                @pc.on("connectionstatechange")
                async def on_state():
                    emit({"event": "state", "state": pc.connectionState})

                @pc.on("datachannel")
                def on_datachannel(channel):
                    attach(channel, own=False)

                mode = cmd.get("channel", "device")
                if mode == "device":
                    attach(pc.createDataChannel("control"), own=True)
                track = ScreenTrack(state, state["width"], state["height"], float(cmd.get("fps", 30)))
                transceiver = pc.addTransceiver(track, direction="sendonly")
                caps = RTCRtpSender.getCapabilities("video")
                transceiver.setCodecPreferences([c for c in caps.codecs if c.mimeType.lower() in ("video/h264", "video/rtx")])
                await pc.setLocalDescription(await pc.createOffer())
                # aiortc bundles its sections but gives each its own ICE credentials, which a
                # strict answerer refuses; the device's offer goes out unbundled.
                sdp = "".join(l + "\r\n" for l in pc.localDescription.sdp.split("\r\n")
                              if l and not l.startswith("a=group:BUNDLE"))
                emit({"event": "offer", "sdp": sdp})
            elif what == "answer" and pc:
                await pc.setRemoteDescription(RTCSessionDescription(sdp=cmd["sdp"], type="answer"))
            elif what == "candidate" and pc:
                text = cmd.get("candidate", "")
                if text.startswith("candidate:"):
                    text = text[len("candidate:"):]
                if text:
                    c = candidate_from_sdp(text)
                    c.sdpMid = cmd.get("sdpMid") or None
                    c.sdpMLineIndex = cmd.get("sdpMLineIndex")
                    await pc.addIceCandidate(c)
            elif what == "send" and channel_holder.get("send"):
                channel_holder["send"](cmd.get("text", ""))
            elif what == "freeze":
                state["frozen"] = True
            elif what == "stop":
                break
        except Exception as error:  # report and keep serving
            emit({"event": "error", "message": "%s: %s" % (what, error)})
    if pc:
        await pc.close()


if __name__ == "__main__":
    asyncio.run(main())
