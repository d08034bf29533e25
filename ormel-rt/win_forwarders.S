// Memory functions and the exception frame handler of the DLL: each jumps through
// the host's cell, so the compiler's own calls to memcpy and friends land in the host.

    .text
.macro FORWARD name, offset
    .globl \name
    .p2align 4
\name:
    mov ORMEL_LINK+\offset(%rip), %rax
    jmp *(%rax)
.endm

    FORWARD memcpy, 0x50
    FORWARD memmove, 0x58
    FORWARD memset, 0x60
    FORWARD memcmp, 0x68
    FORWARD bcmp, 0x68
    FORWARD __CxxFrameHandler3, 0x70
