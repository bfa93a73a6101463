/* Runs a command where no user or mount namespace can be made, as in a chroot or in a
 * container that refuses them, even when run as root: unshare() and clone() asking for
 * either fail with EPERM, and clone3(), whose flags sit in memory a filter cannot read,
 * fails with ENOSYS, so that the C library falls back to clone() for its threads and
 * processes. Everything the command starts keeps the filter.
 *   nx_refuse_namespaces COMMAND [ARGS...]
 * Exits 125 when the filter cannot be set, 127 when the command cannot be run. */
#define _GNU_SOURCE
#include <endian.h>
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__)
#define NX_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define NX_AUDIT_ARCH AUDIT_ARCH_AARCH64
#else
#error "no seccomp architecture known for this machine"
#endif

#ifndef __NR_clone3
#define __NR_clone3 435
#endif

/* The low 32 bits of the first argument (the flags of clone() and unshare()). */
#if __BYTE_ORDER == __LITTLE_ENDIAN
#define NX_FLAGS_LOW offsetof(struct seccomp_data, args[0])
#else
#define NX_FLAGS_LOW (offsetof(struct seccomp_data, args[0]) + 4)
#endif

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s COMMAND [ARGS...]\n", argv[0]);
        return 125;
    }
    struct sock_filter filter[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, NX_AUDIT_ARCH, 0, 6),
        /* 2 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 6, 0),
        /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unshare, 1, 0),
        /* 5 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 2),
        /* 6 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, NX_FLAGS_LOW),
        /* 7 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_NEWUSER | CLONE_NEWNS, 1, 0),
        /* 8 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 9 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        /* 10 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
    };
    struct sock_fprog program = { sizeof filter / sizeof filter[0], filter };
    /* A user without CAP_SYS_ADMIN may set a filter only once no program it runs can gain
     * privileges; the tests run none that would. */
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
        || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        perror("nx_refuse_namespaces: setting the filter");
        return 125;
    }
    execvp(argv[1], argv + 1);
    fprintf(stderr, "nx_refuse_namespaces: %s: %s\n", argv[1], strerror(errno));
    return 127;
}
