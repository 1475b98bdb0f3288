#pragma once

/** Status codes of the DSP library's factories and initialisers. */
constexpr int tvlfStatusOk = 0;

/** A storage request yielded nothing. */
constexpr int tvlfStatusOutOfMemory = 1000001;

/** A size, count, kind or object that the call cannot accept. */
constexpr int tvlfStatusInvalidArgument = 5000003;
