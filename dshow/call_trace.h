// SPDX-License-Identifier: MIT
// In a debug build, TRACE_CALL("IPin::Connect") names an interface method on
// the standard error stream the first time a graph calls it in this process,
// when TESSALY_TRACE_CALLS is set: how to learn which methods a graph manager
// uses. Release builds compile it away.
#pragma once

// TRACE_PIN_CALL does the same inside a pin, naming the pin's direction.
#ifdef NDEBUG
#define TRACE_CALL(name) ((void)0)
#define TRACE_PIN_CALL(name) ((void)0)
#define TRACE_CALL_AT(where, name) ((void)0)
#else
namespace tessaly::dshow {
void TraceCallOnce(const char* where, const char* name);
}  // namespace tessaly::dshow
#define TRACE_CALL(name) ::tessaly::dshow::TraceCallOnce("filter", name)
#define TRACE_CALL_AT(where, name) ::tessaly::dshow::TraceCallOnce(where, name)
#define TRACE_PIN_CALL(name) \
  ::tessaly::dshow::TraceCallOnce(direction_ == PINDIR_INPUT ? "input pin" : "output pin", name)
#endif
