/* uint64_t cc32Call(void* fn, const uint32_t* words, int32_t count, int32_t* stackError,
                     double* fpResult)
   Pushes count 32-bit words (words[0] last, so it is the first argument), calls fn with a
   16-byte aligned stack, and stores into *stackError how far the stack pointer is from where
   it was before the pushes: 0 when the callee removed its own arguments (stdcall), 4 x count
   when it left them (cdecl). A double result (x87 ST0) is stored into *fpResult when that is
   not null. Returns EDX:EAX. */
        .text
        .globl  cc32Call
        .type   cc32Call, @function
cc32Call:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        movl    12(%ebp), %esi
        movl    16(%ebp), %ecx
        movl    %ecx, %eax
        shll    $2, %eax
        movl    %esp, %edx
        subl    %eax, %edx
        andl    $-16, %edx
        addl    %eax, %edx
        movl    %edx, %esp
        movl    %esp, %ebx
1:      testl   %ecx, %ecx
        jz      2f
        decl    %ecx
        pushl   (%esi,%ecx,4)
        jmp     1b
2:      call    *8(%ebp)
        movl    %ebx, %edi
        subl    %esp, %edi
        movl    %ebx, %esp
        movl    20(%ebp), %ecx
        movl    %edi, (%ecx)
        movl    24(%ebp), %ecx
        testl   %ecx, %ecx
        jz      3f
        fstpl   (%ecx)
3:      leal    -12(%ebp), %esp
        popl    %ebx
        popl    %edi
        popl    %esi
        popl    %ebp
        ret
        .size   cc32Call, .-cc32Call
        .section .note.GNU-stack,"",@progbits
