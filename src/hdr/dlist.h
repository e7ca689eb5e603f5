#ifndef QEN_DLIST_H
#define QEN_DLIST_H
// Doubly linked lists of records that link through their own next and prev
// fields and are addressed by head and tail.

template <class T>
void DListAppend(T *entry, T **head, T **tail) {
  entry->next = nullptr;
  entry->prev = *tail;
  if (*tail != nullptr)
    (*tail)->next = entry;
  else
    *head = entry;
  *tail = entry;
}

// With no anchor the list becomes the one entry; nothing happens when the
// entry already follows the anchor.
template <class T>
void DListInsertAfter(T *after, T *entry, T **head, T **tail) {
  if (after == nullptr) {
    entry->prev = nullptr;
    entry->next = nullptr;
    *head = entry;
    *tail = entry;
    return;
  }
  if (after->next == entry) return;
  entry->prev = after;
  entry->next = after->next;
  if (after->next != nullptr)
    after->next->prev = entry;
  else
    *tail = entry;
  after->next = entry;
}

// Unlinks without freeing; the ends are recognised by identity with head and
// tail.
template <class T>
void DListUnlink(T *entry, T **head, T **tail) {
  if (entry == *head && entry == *tail) {
    *head = nullptr;
    *tail = nullptr;
  } else if (entry == *head) {
    *head = entry->next;
    if (*head != nullptr) (*head)->prev = nullptr;
  } else if (entry == *tail) {
    *tail = entry->prev;
    if (*tail != nullptr) (*tail)->next = nullptr;
  } else {
    if (entry->prev != nullptr) entry->prev->next = entry->next;
    if (entry->next != nullptr) entry->next->prev = entry->prev;
  }
  entry->prev = nullptr;
  entry->next = nullptr;
}

#endif
