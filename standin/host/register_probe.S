// Register probe for the hook stub: a caller that loads all eight argument
// registers of the Microsoft x64 convention before calling a target, and a
// continuation handler that records the eight registers it receives.

#if defined(__ELF__)
#define SEEN_TO_RAX mov standin_probe_seen@GOTPCREL(%rip), %rax
#else
#define SEEN_TO_RAX lea standin_probe_seen(%rip), %rax
#endif

    .text
    .globl standin_probe_call
    .p2align 4
// u64 standin_probe_call(const ProbeRegs* in /*rcx*/, void* target /*rdx*/)
standin_probe_call:
    push %rbx
    sub $0x20, %rsp
    mov %rdx, %rax
    mov %rcx, %rbx
    mov 0x00(%rbx), %rcx
    mov 0x08(%rbx), %rdx
    mov 0x10(%rbx), %r8
    mov 0x18(%rbx), %r9
    movq 0x20(%rbx), %xmm0
    movq 0x28(%rbx), %xmm1
    movq 0x30(%rbx), %xmm2
    movq 0x38(%rbx), %xmm3
    call *%rax
    add $0x20, %rsp
    pop %rbx
    ret

    .globl standin_probe_handler
    .p2align 4
// Records rcx, rdx, r8, r9, xmm0-3 and answers rcx + rdx.
standin_probe_handler:
    SEEN_TO_RAX
    mov %rcx, 0x00(%rax)
    mov %rdx, 0x08(%rax)
    mov %r8, 0x10(%rax)
    mov %r9, 0x18(%rax)
    movq %xmm0, 0x20(%rax)
    movq %xmm1, 0x28(%rax)
    movq %xmm2, 0x30(%rax)
    movq %xmm3, 0x38(%rax)
    mov %rcx, %rax
    add %rdx, %rax
    ret
#if defined(__ELF__)
    .section .note.GNU-stack,"",@progbits
#endif
