#pragma once

class ZSymbol;

// Followers of the symbols that join or leave a page. A follower is called with the symbol
// right after the symbol announced its new page (ZSymbol::pageChanged) and only while the
// symbol still exists; the symbol's page and parent item are then the new ones. A follower
// that watches many symbols answers from a table of its own instead of holding a connection
// on each symbol. Followers stay for the rest of the session; one added twice is called once.
namespace ZPageMoves {

using Follower = void (*)(ZSymbol *symbol);
void addFollower(Follower follower);

} // namespace ZPageMoves
