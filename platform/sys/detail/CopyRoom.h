// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the copy over an older file has room before it writes the first byte: its blocks shared with the
// finished data where the file system can, else the room reserved or proven for it.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace tessarin::sys {

/**
 * Whether writing over a file's blocks may take new ones, so that they are no room for the copy: on a file system
 * that can share blocks between files. btrfs, bcachefs and ZFS can; XFS only where made with reflink, which its
 * answer to a clone tells (EOPNOTSUPP: made without). type: the statfs type; cloneError: the errno of the clone
 * tried, 0 where none was.
 */
bool IsCopyOnWrite(unsigned long type, int cloneError);

/** The statfs type set for tests, or 0. */
unsigned long AssumedFileSystemType();

/**
 * Room for size bytes in the open file before any of its data is written over; empty when sure, else why not.
 * The reservation keeps the file's size, so a kill before the copy leaves it as it was. It covers only the ranges
 * where the file has no blocks yet, and a refusal gives back every block it took there, so the file and the free
 * space are as they were. Where the file system has no fallocate the free space must hold the new blocks; where it
 * overwrites into new blocks, their room is proven beside it. A refusal for want of space gives the room needed
 * and the free space found before any was taken.
 */
std::string ReserveSpace(int fd, const std::string& folder, const struct stat& old, off_t size, bool copyOnWrite);

/** What a failed clone tells: the file system cannot share these blocks, and nothing was changed. */
bool CannotClone(int error);

/**
 * Shares the finished data's blocks with the target's start (as cp --reflink): no byte copy and almost no space.
 * A range that ends in a partial last block may only be cloned where it reaches the target's end; a shorter new
 * file has its whole blocks cloned and is left for its tail to be copied. 0, or the errno of the clone.
 */
int CloneData(int from, int to, off_t size, off_t oldSize, off_t block, off_t& cloned);

/**
 * btrfs shares blocks only between files that both keep checksums or both keep none, as no-copy-on-write files
 * (chattr +C, or made in such a folder) do: the new file, while still empty, takes the older one's state, so
 * that the copy in place can share its blocks. File systems without the flag refuse the calls; nothing changes.
 */
void MatchNoCopyOnWrite(int fd, const std::string& target, dev_t dev, ino_t ino);

} // namespace tessarin::sys
