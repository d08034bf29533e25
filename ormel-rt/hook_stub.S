// ormel_input_hook: the detour target of the game's cheat-input handler.
// Keeps the four integer and four vector argument registers of the Microsoft x64
// convention across the driver, then jumps (not calls) into the handler's code,
// so the handler runs with its own arguments and returns straight to the game.

#if defined(__ELF__)
#define LINK_BLOCK_TO_RAX mov ORMEL_LINK@GOTPCREL(%rip), %rax
#define DRIVER ormel_input_hook_entry@PLT
#else
#define LINK_BLOCK_TO_RAX lea ORMEL_LINK(%rip), %rax
#define DRIVER ormel_input_hook_entry
#endif

    .text
    .globl ormel_input_hook
#if defined(__ELF__)
    .type ormel_input_hook, @function
#endif
    .p2align 4
ormel_input_hook:
    // Entry: rsp is 8 mod 16. 0x88 bytes re-align it and hold the 32-byte shadow
    // area for the driver plus the eight saved registers.
    sub $0x88, %rsp
    mov %rcx, 0x20(%rsp)
    mov %rdx, 0x28(%rsp)
    mov %r8, 0x30(%rsp)
    mov %r9, 0x38(%rsp)
    movups %xmm0, 0x40(%rsp)
    movups %xmm1, 0x50(%rsp)
    movups %xmm2, 0x60(%rsp)
    movups %xmm3, 0x70(%rsp)
    call DRIVER
    mov 0x20(%rsp), %rcx
    mov 0x28(%rsp), %rdx
    mov 0x30(%rsp), %r8
    mov 0x38(%rsp), %r9
    movups 0x40(%rsp), %xmm0
    movups 0x50(%rsp), %xmm1
    movups 0x60(%rsp), %xmm2
    movups 0x70(%rsp), %xmm3
    add $0x88, %rsp
    LINK_BLOCK_TO_RAX
    jmp *0x18(%rax)
#if defined(__ELF__)
    .size ormel_input_hook, .-ormel_input_hook
    .section .note.GNU-stack,"",@progbits
#endif
