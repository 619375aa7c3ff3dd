// The document: one instance for the process, made on first use, whose
// database, layer list and flags start empty.

#include <gtest/gtest.h>

#include "framework/KdrDoc.h"

// The instance is shared by the whole process, so these empty values hold only while nothing
// earlier in the run has changed it without a Release. The one flag set below is cleared again
// before the test ends.
TEST(Document, OneInstanceStartingEmpty)
{
    CKdrDoc* document = CKdrDoc::GetInstance();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(CKdrDoc::GetInstance(), document);
    EXPECT_EQ(document->GetDataBase(), nullptr);
    EXPECT_EQ(document->GetLayerList(), nullptr);
    EXPECT_EQ(document->m_planeMan, nullptr);
    EXPECT_EQ(document->m_commandList, nullptr);
    EXPECT_EQ(document->m_metricUnits, 0);
    EXPECT_TRUE(document->m_objects.IsEmpty());
    for (int word : document->m_spareWordsA) EXPECT_EQ(word, 0);
    EXPECT_EQ(document->m_displayColors[2], 0u);
    EXPECT_EQ(document->m_lastKey.keyFlags, 0);
    EXPECT_TRUE(document->m_moreTexts[7].IsEmpty());
    EXPECT_EQ(document->m_inCommand + document->m_objectEvent + document->m_attributeEvent, 0);

    EXPECT_FALSE(document->IsSelectingInHost());
    document->SetSelectingInHost(true);
    // Reading through a second GetInstance call shows that the flag lives in the shared object;
    // the bool is kept as the integer 1.
    EXPECT_TRUE(CKdrDoc::GetInstance()->IsSelectingInHost());
    EXPECT_EQ(document->m_selectingInHost, 1);
    document->SetSelectingInHost(false);
    EXPECT_FALSE(document->IsSelectingInHost());
}

TEST(Document, ReleaseEndsTheInstanceAndTheNextOneStartsEmptyAgain)
{
    CKdrDoc* document = CKdrDoc::GetInstance();
    document->SetSelectingInHost(true);
    document->SetUndoRedoFlag(true);
    EXPECT_EQ(document->m_inCommand, 1);
    document->m_lastKey = KdrKeyEvent{65, 2, 0x1E};
    // The old pointer must not be used past this call. The two addresses are not compared, since a
    // new allocation may land on the old one.
    CKdrDoc::Release();
    CKdrDoc* fresh = CKdrDoc::GetInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->IsSelectingInHost());
    EXPECT_EQ(fresh->m_inCommand, 0);
    EXPECT_EQ(fresh->m_lastKey.keyCode, 0);
    EXPECT_EQ(fresh->GetPlaneMan(), nullptr);
    EXPECT_EQ(CKdrDoc::GetInstance(), fresh);
    // Clearing a flag that is already clear must leave 0, not count down to -1.
    fresh->SetUndoRedoFlag(false);
    EXPECT_EQ(fresh->m_inCommand, 0);
}
