// Memory freed between the pages of a job, kept for the next page rather than handed back.
#pragma once

namespace host {

// Page after page a job allocates and frees buffers of the same few megabytes (a rendered
// page, its rows, the renderer's own bitmap). glibc returns what is freed at the top of its
// heap to the kernel and maps buffers above its mmap threshold afresh each time, so every
// page faulted its buffers in again: a third of a PDF job's time went to the kernel. Up to
// 128 MiB freed is kept for reuse instead (the peak is what it was), and buffers up to
// 32 MiB come from the heap. Affects the whole process; call it before a job's pages.
void keepFreedMemoryForReuse();

}  // namespace host
