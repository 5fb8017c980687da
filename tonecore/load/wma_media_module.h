#pragma once
// The media module ("mediacore.dll") that WMA decoding and encoding bind:
// the one check of whether WMA can be handled, and the handle the decoding
// side keeps. The converter factory (convert/converter_factory.h) keeps the
// encoding side's handle, probes the decoding one at start-up and frees both
// with the encoder libraries. Like the factory's state, the handle has no
// lock: it is set up on the main thread before songs are decoded.

// The one check of whether WMA can be handled: the system reports the media
// module, it loads, exports what the engine binds and offers at least one
// WMA format. The loaded module, or null.
void* LoadCheckedMediaModule();

// The media module for WMA decoding, loaded when the system can handle WMA
// and kept; a module already kept is returned as it is.
void* LoadLibraryWMADecoder();
// Lets the kept decoding module go; FreeModule's answer (1 when none was
// kept).
int FreeWMADecoderModule();
