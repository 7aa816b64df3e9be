// The plain-text and the structured book, which the layers below reach only as OpenBook through
// the engine's context. GUI thread only.
#pragma once

// Puts both books in the context (openBook() answers with the plain-text book until the open
// step chooses); engine start calls it, and so may anything that uses the engine without
// starting it.
void installReaderBooks();
