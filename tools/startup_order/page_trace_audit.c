// A dynamic-linker audit library (LD_AUDIT) that records which code pages of one library a run
// executes, in the order they are first executed. The library's code is mapped without execute
// permission as soon as it is loaded; the first jump into each page faults, the page's offset
// from the start of the code segment is written to the output file and the page is made
// executable again. tools/startup_order/make_order.py turns the list into the link's order file.
//
//   VH_TRACE_LIBRARY  the library's file name (default app.so)
//   VH_TRACE_OUTPUT   the file the page offsets go to, one hexadecimal offset a line
#define _GNU_SOURCE
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static uintptr_t g_start;
static uintptr_t g_end;
static int g_fd = -1;
static struct sigaction g_previous;

unsigned int la_version(unsigned int version) { return version; }

static void writeOffset(uintptr_t offset)
{
    char line[20];
    int n = 0;
    char digits[16];
    do {
        digits[n++] = "0123456789abcdef"[offset & 0xf];
        offset >>= 4;
    } while (offset);
    for (int i = 0; i < n; ++i)
        line[i] = digits[n - 1 - i];
    line[n] = '\n';
    (void)!write(g_fd, line, (size_t)n + 1);
}

static void onFault(int sig, siginfo_t *info, void *context)
{
    const uintptr_t address = (uintptr_t)info->si_addr;
    if (address >= g_start && address < g_end) {
        const uintptr_t page = address & ~(uintptr_t)4095;
        if (mprotect((void *)page, 4096, PROT_READ | PROT_EXEC) == 0) {
            writeOffset(page - g_start);
            return;
        }
    }
    // Not ours: the fault is a real one.
    if (g_previous.sa_flags & SA_SIGINFO) {
        g_previous.sa_sigaction(sig, info, context);
        return;
    }
    signal(sig, g_previous.sa_handler == SIG_IGN ? SIG_DFL : g_previous.sa_handler);
    raise(sig);
}

unsigned int la_objopen(struct link_map *map, Lmid_t lmid, uintptr_t *cookie)
{
    (void)lmid;
    (void)cookie;
    const char *wanted = getenv("VH_TRACE_LIBRARY");
    const char *output = getenv("VH_TRACE_OUTPUT");
    if (!wanted)
        wanted = "app.so";
    const char *slash = map->l_name ? strrchr(map->l_name, '/') : NULL;
    const char *name = slash ? slash + 1 : map->l_name;
    if (g_start || !output || !name || strcmp(name, wanted) != 0)
        return 0;
    const ElfW(Ehdr) *header = (const ElfW(Ehdr) *)map->l_addr;
    const ElfW(Phdr) *segments = (const ElfW(Phdr) *)(map->l_addr + header->e_phoff);
    for (int i = 0; i < header->e_phnum; ++i) {
        if (segments[i].p_type != PT_LOAD || !(segments[i].p_flags & PF_X))
            continue;
        g_start = (map->l_addr + segments[i].p_vaddr) & ~(uintptr_t)4095;
        g_end = (map->l_addr + segments[i].p_vaddr + segments[i].p_memsz + 4095) & ~(uintptr_t)4095;
        break;
    }
    if (!g_start)
        return 0;
    g_fd = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &g_previous);
    mprotect((void *)g_start, g_end - g_start, PROT_READ);
    return 0;
}
