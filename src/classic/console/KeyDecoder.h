// Turns the bytes a terminal sends into keys: control keys, the escape
// sequences of xterm-compatible terminals, and UTF-8 characters mapped onto the
// text screen's character set. Pure: the caller tells it when the short wait
// after a lone Esc has passed.
#pragma once

#include <string>
#include <vector>

#include "classic/console/Keys.h"

namespace vardelm {

struct KeyDecoder {
    std::string pending;  // bytes of an unfinished escape sequence or UTF-8 character
};

// Sequences are read by their ECMA-48 structure, so one that is not known
// here is consumed whole and gives no key. An Esc followed by another Esc was
// a lone Esc. A byte that cannot continue the pending bytes ends them as
// `flushPending` does and is then read on its own.
void feedTerminalByte(KeyDecoder& decoder, unsigned char byte, std::vector<Key>& keys);

// True while bytes wait for their sequence to finish.
bool hasPending(const KeyDecoder& decoder);

// True when the pending bytes are a key of their own unless more follows at
// once: a lone Esc, or ESC O (Alt-O). The caller waits only a short time for
// more before calling flushPending. Any other pending bytes are a sequence or
// character begun, whose rest the caller waits for without a limit, so that
// a sequence split in transit never types its tail as text.
bool mayStandAlone(const KeyDecoder& decoder);

// No further byte came in time: a lone Esc becomes the Esc key, ESC O alone
// (Alt-O) and a truncated UTF-8 character ring the bell, anything else
// unfinished is dropped.
void flushPending(KeyDecoder& decoder, std::vector<Key>& keys);

// Redirected standard input: each byte is one typed key. CR is Enter, an LF
// right after a CR is ignored, an LF after anything else is Enter, a byte 0
// types the character 254. There are no escape sequences (0x1B is the Esc
// key) and no UTF-8: 0x7F and the bytes from 0x80 on type themselves.
struct RedirectedDecoder {
    bool afterCarriageReturn = false;
};

void feedRedirectedByte(RedirectedDecoder& decoder, unsigned char byte, std::vector<Key>& keys);

}  // namespace vardelm
