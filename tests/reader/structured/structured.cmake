# The book container reader: digests, round trips, the status tables and damaged files.
lumen_add_gtest(container_reader_test
  SOURCES ${TEST_DIR}/BookInfoRecordTest.cpp ${TEST_DIR}/ContainerDigestTest.cpp ${TEST_DIR}/ContainerRoundTripTest.cpp
          ${TEST_DIR}/ContainerStatusTest.cpp ${TEST_DIR}/ContainerFixture.h
  LIBS reader_structured writers_container platform Qt6::Core
  LABELS structured)
# A second thread reading pieces of a container while the first lists and reads it (also under
# ThreadSanitizer).
lumen_add_gtest(container_threads_test
  SOURCES ${TEST_DIR}/ContainerThreadsTest.cpp ${TEST_DIR}/ContainerFixture.h
  LIBS reader_structured writers_container platform Qt6::Core
  LABELS structured threads)

# The compiled main document: its model and evaluators.
lumen_add_gtest(document_model_test
  SOURCES ${TEST_DIR}/DocumentModelTest.cpp
  LIBS reader_structured
  LABELS structured)

# The main document writer: record framing, references and damage switches, a manifest with a
# document through tlfwrite and tlfdump, and the sample book against its manifest.
lumen_add_gtest(main_document_writer_test
  SOURCES ${TEST_DIR}/MainDocumentWriterTest.cpp
  LIBS writers_container reader_structured Qt6::Core
  LABELS structured)
if(TARGET main_document_writer_test AND TARGET tlfwrite AND TARGET tlfdump)
  target_compile_definitions(main_document_writer_test PRIVATE
    LUMEN_TLFWRITE="$<TARGET_FILE:tlfwrite>" LUMEN_TLFDUMP="$<TARGET_FILE:tlfdump>")
  add_dependencies(main_document_writer_test tlfwrite tlfdump)
endif()

# The main document loader against generated documents: the model, refusals of damage, and a
# sweep of damaged lengths and truncations.
lumen_add_gtest(main_document_loader_test
  SOURCES ${TEST_DIR}/MainDocumentLoaderTest.cpp ${TEST_DIR}/MainDocumentDamageTest.cpp
          ${TEST_DIR}/MainDocumentContainerTest.cpp ${TEST_DIR}/MainDocumentFixture.h ${TEST_DIR}/DocumentDump.h
  LIBS reader_structured testsupport_container writers_container testsupport_engine Qt6::Core
  LABELS structured)

# The open book: open and close (fonts, messages, old containers), the entry table, the display
# defaults, bookmarks and the per-book files, through a started engine.
lumen_add_gtest(structured_book_test
  SOURCES ${TEST_DIR}/BookOpenTest.cpp ${TEST_DIR}/EntryTableTest.cpp ${TEST_DIR}/BookDisplayDefaultsTest.cpp
          ${TEST_DIR}/BookmarksTest.cpp ${TEST_DIR}/PerBookFilesTest.cpp ${TEST_DIR}/GeneratedBookTest.cpp
          ${TEST_DIR}/OpenBookChoiceTest.cpp
          ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine testsupport_container writers_container testsupport_engine platform Qt6::Gui
  LABELS structured)

# Files named as book containers with a damaged head (magic, length, version field): refused with
# the container's message by the viewer's open, render-page and tlfdump.
lumen_add_gtest(structured_damaged_container_head_test
  SOURCES ${TEST_DIR}/DamagedContainerHeadTest.cpp ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine writers_container testsupport_engine platform Qt6::Gui
  LABELS structured tools)
foreach(tool render-page tlfdump)
  if(TARGET structured_damaged_container_head_test AND TARGET ${tool})
    add_dependencies(structured_damaged_container_head_test ${tool})
  endif()
endforeach()

# Structured line breaking and the text attribute values, over hand-made flows.
lumen_add_gtest(structured_line_breaking_test
  SOURCES ${TEST_DIR}/StructuredLineBreakingTest.cpp
  LIBS reader_structured
  LABELS structured)

# Golden dumps of placed structured pages (lines, then every mark at its place) over hand-made
# flows: ruby, kinsoku, justification, the hyphen of a split word, underlines, horizontal runs
# and joined dashes, vertical and horizontal. LUMEN_UPDATE_GOLDENS=1 rewrites them.
lumen_add_gtest(structured_placed_golden_test
  SOURCES ${TEST_DIR}/PlacedPageGoldenTest.cpp
  LIBS reader_structured testsupport_golden Qt6::Core
  LABELS structured golden)

# Paging a structured book in the four layout modes: a large entry in segments forward and back,
# the book's end and back, page breaks, entry types and an entry without a body; the page
# indicator, fraction jumps and automatic play.
lumen_add_gtest(structured_paging_test
  SOURCES ${TEST_DIR}/StructuredPagingTest.cpp ${TEST_DIR}/StructuredPositionTest.cpp ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine testsupport_container writers_container testsupport_engine platform Qt6::Gui
  LABELS structured)

# The display-value layers: merge, the user's changes, baseline and the font-name list.
lumen_add_gtest(display_attributes_test
  SOURCES ${TEST_DIR}/DisplayAttributesTest.cpp
  LIBS reader_structured reader_engine testsupport_engine platform Qt6::Gui
  LABELS structured)

# The book-information view: its page, the layout mode and scroll bar it takes and gives back, a
# settings save while it is shown, an overlong name, books without a bibliography.
lumen_add_gtest(structured_bookinfo_test
  SOURCES ${TEST_DIR}/BookInfoViewTest.cpp ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine writers_container testsupport_engine platform Qt6::Gui
  LABELS structured)

# Search over three entries: keys across nodes, forward and backward across entries, misses,
# unknown elements, an empty key, a repeated key start and deep nesting; the key matcher.
lumen_add_gtest(structured_search_test
  SOURCES ${TEST_DIR}/StructuredSearchTest.cpp ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine writers_container testsupport_engine platform Qt6::Gui
  LABELS structured)

# Links, masks and telops on the linked sample book: the return stack, the hit-test table, web
# links, mask cycles, polygon areas and telop slots driven by the engine timer.
lumen_add_gtest(structured_links_test
  SOURCES ${TEST_DIR}/LinksTest.cpp ${TEST_DIR}/MasksTest.cpp ${TEST_DIR}/TelopTest.cpp
          ${TEST_DIR}/LinkedBookFixture.h ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine testsupport_container writers_container testsupport_engine platform Qt6::Gui
  LABELS structured)

# Pictures of structured pages: header probes, decoding, the transformations and the page-image
# cache with its sizes, eviction, staleness and memory freeing.
lumen_add_gtest(structured_image_test
  SOURCES ${TEST_DIR}/image/ImageProbeTest.cpp ${TEST_DIR}/image/PageImageTest.cpp
          ${TEST_DIR}/image/PageImageCacheTest.cpp ${TEST_DIR}/image/TestPictures.h
  LIBS reader_structured reader_codecs writers_ccf Qt6::Gui
  LABELS structured)

# Pictures as render-page draws them: golden pages of the sample picture book in the four modes,
# and pictures at natural size against ImageMagick's decode.
lumen_add_gtest(structured_picture_golden_test
  SOURCES ${TEST_DIR}/image/PictureGoldenTest.cpp
  LIBS writers_container writers_pictures testsupport_engine Qt6::Gui
  LABELS structured golden)
if(TARGET structured_picture_golden_test AND TARGET render-page)
  add_dependencies(structured_picture_golden_test render-page)
endif()

# Pictures on the pages of an open book: room and alignment, unreadable pictures, a picture
# larger than the view paged through, books naming their pictures alike, and the next page's
# first picture decoded ahead.
lumen_add_gtest(structured_picture_pages_test
  SOURCES ${TEST_DIR}/image/PicturePagesTest.cpp ${TEST_DIR}/image/PagePreloadTest.cpp ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine writers_container testsupport_engine writers_pictures platform Qt6::Gui
  LABELS structured)

# Pictures floated to a side of the text: lines beside them, clears, side pictures without room,
# and paging forward and back over many pages of floats in the four modes.
lumen_add_gtest(structured_floats_test
  SOURCES ${TEST_DIR}/image/FloatsTest.cpp ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine testsupport_container testsupport_engine writers_pictures platform Qt6::Gui
  LABELS structured)

# External characters: the route chosen, the code's notation, pictures in the character cell.
lumen_add_gtest(structured_external_char_test
  SOURCES ${TEST_DIR}/image/ExternalCharTest.cpp ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine writers_container testsupport_engine writers_pictures platform Qt6::Gui
  LABELS structured)

# Flip animations and sound objects over a recording host: entries, driven ticks and sounds.
lumen_add_gtest(structured_anim_test
  SOURCES ${TEST_DIR}/anim/FlipAnimationTest.cpp
  LIBS reader_structured writers_container Qt6::Core
  LABELS structured)

# Animations on an open book's page: drawn, driven by the engine timer, tapped, left.
lumen_add_gtest(structured_anim_page_test
  SOURCES ${TEST_DIR}/anim/AnimatedPageTest.cpp ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine writers_container testsupport_engine writers_pictures platform Qt6::Gui
  LABELS structured)

# The enlarged-image view: zoom commands, clamping, taps and drags, keys and the greyed rows of
# its popups, on a started engine drawing into a page image; opened from a book's picture.
lumen_add_gtest(structured_image_view_test
  SOURCES ${TEST_DIR}/zoom/ImageViewTest.cpp ${TEST_DIR}/zoom/ImageViewBookTest.cpp ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine writers_container testsupport_engine writers_pictures platform Qt6::Gui
  LABELS structured)

# The pen trace over a drawn structured page: the range table, a long drag in two layout modes
# and the text it collects.
lumen_add_gtest(structured_pen_trace_test
  SOURCES ${TEST_DIR}/trace/PenTraceTest.cpp ${TEST_DIR}/StructuredBookFixture.h
  LIBS reader_structured reader_engine writers_container testsupport_engine platform Qt6::Gui
  LABELS structured)
