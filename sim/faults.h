#pragma once

#include <cstddef>

namespace rcterm::sim {

// How the display replies are spoiled.
enum class ReplyFault {
    None,
    Silence,
    WrongSync,
    BadLength,  // NLEN not the complement of LEN
    WrongType,
    WrongSum,
    CutShort,     // the reply stops after cutAfter bytes
    Pieces,       // the reply comes in pieces of pieceSize bytes with gapMs between them
    Garbage,      // random bytes instead of a reply
    RandomDamage  // damageFraction of the replies get one byte flipped
};

// A reply fault and its parameters; only those of the chosen kind matter.
struct ReplyFaultConfig {
    ReplyFault kind = ReplyFault::None;
    std::size_t cutAfter = 10;
    std::size_t pieceSize = 100;
    int gapMs = 50;
    double damageFraction = 0.1;
};

// How the boot loader refuses.
enum class BootFault {
    None,
    NoAckOnEntry,        // never acknowledges code 0x66
    NoAckOnBlockSelect,  // never acknowledges a block select
    WrongSumOnce,        // the first data frame of a session gets a wrong sum reply
    WrongSumAlways,      // every data frame gets a wrong sum reply
    WrongFinalSum        // the verify command gets a wrong package sum
};

}  // namespace rcterm::sim
