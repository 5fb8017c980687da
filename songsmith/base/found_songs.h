#pragma once
// The songs an import finds, gathered for the page that shows them instead
// of one posted message each. The import's thread adds each record here and
// wakes the page with one message while the page has nothing waiting; the
// page takes what has gathered and works through it a slice of time at a
// time, so that a fast import can never fill the window's queue with
// thousands of messages that all run before the next key or click.
//
// Any thread may add; the page takes on its own thread.

#include <deque>
#include <memory>

#include "songsmith/base/app_message.h"
#include "songsmith/base/library_links.h"

using TFoundRecord = std::unique_ptr<CLibraryRecordPayload>;

// Adds record for receiver; true when the receiver must be woken (it has
// taken everything gathered before, so no wake is on its way).
bool AddFoundRecord(TReceiverId receiver, TFoundRecord record);
// Appends every record gathered for receiver to into, in the order they
// came; the next record added wakes it again.
void TakeFoundRecords(TReceiverId receiver, std::deque<TFoundRecord>& into);
// Whether records wait for receiver.
bool FoundRecordsWaiting(TReceiverId receiver);
// Frees the records gathered for a receiver that goes (or never woke).
void DropFoundRecords(TReceiverId receiver);
