/*
 * Defines the four WebRTC state sets and turns each value into its lower-case, hyphenated text.
 * The rtcStateName overloads are chosen by enum type, so equal enumerators such as Closed stay
 * separate: a new set needs its own overload. The returned pointers are string literals and stay
 * valid for the whole run.
 */
#pragma once

enum class RtcSignalingState { Stable, HaveLocalOffer, HaveRemoteOffer, HaveLocalPrAnswer, HaveRemotePrAnswer, Closed };
enum class RtcIceConnectionState { New, Checking, Connected, Completed, Failed, Disconnected, Closed };
enum class RtcPeerConnectionState { New, Connecting, Connected, Disconnected, Failed, Closed };
enum class RtcDataChannelState { Connecting, Open, Closing, Closed };

inline const char *rtcStateName(RtcSignalingState s)
{
    switch (s) {
    case RtcSignalingState::Stable: return "stable";
    case RtcSignalingState::HaveLocalOffer: return "have-local-offer";
    case RtcSignalingState::HaveRemoteOffer: return "have-remote-offer";
    /* "pranswer" is one word in the WebRTC names, so HaveLocalPrAnswer gives
       "have-local-pranswer", not "have-local-pr-answer". */
    case RtcSignalingState::HaveLocalPrAnswer: return "have-local-pranswer";
    case RtcSignalingState::HaveRemotePrAnswer: return "have-remote-pranswer";
    case RtcSignalingState::Closed: return "closed";
    }
    /* Reached only by a value outside the enumerators, such as a cast integer. The switch has no
       default, so a compiler can warn when a new state lacks a case. */
    return "unknown";
}
inline const char *rtcStateName(RtcIceConnectionState s)
{
    switch (s) {
    case RtcIceConnectionState::New: return "new";
    case RtcIceConnectionState::Checking: return "checking";
    case RtcIceConnectionState::Connected: return "connected";
    case RtcIceConnectionState::Completed: return "completed";
    case RtcIceConnectionState::Failed: return "failed";
    case RtcIceConnectionState::Disconnected: return "disconnected";
    case RtcIceConnectionState::Closed: return "closed";
    }
    return "unknown";
}
inline const char *rtcStateName(RtcPeerConnectionState s)
{
    switch (s) {
    case RtcPeerConnectionState::New: return "new";
    case RtcPeerConnectionState::Connecting: return "connecting";
    case RtcPeerConnectionState::Connected: return "connected";
    case RtcPeerConnectionState::Disconnected: return "disconnected";
    case RtcPeerConnectionState::Failed: return "failed";
    case RtcPeerConnectionState::Closed: return "closed";
    }
    return "unknown";
}
/* Takes a plain state, while RtcDataChannel::state() returns an optional, so the caller must
   unwrap it first. */
inline const char *rtcStateName(RtcDataChannelState s)
{
    switch (s) {
    case RtcDataChannelState::Connecting: return "connecting";
    case RtcDataChannelState::Open: return "open";
    case RtcDataChannelState::Closing: return "closing";
    case RtcDataChannelState::Closed: return "closed";
    }
    return "unknown";
}
