#include "catalog/PictureStore.h"

#include "ScratchCatalog.h"
#include "catalog/Connection.h"
#include "catalog/ProductStatements.h"
#include "catalog/Query.h"
#include "catalog/Result.h"
#include "seed/Fixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>

using namespace quelmora::catalog;
using quelmora::catalog::testing::ScratchCatalog;
namespace fixture = quelmora::seed::fixture;

namespace {

// A picture's text long enough to go to the server in pieces.
const std::string pictureText(300 * 1024, 'Q');

struct StoreCase {
    const char* name;
    const char* engine;
    int codprod;
    bool consents;
    // Whether the text is written, as the storing connection sees it, while consent is awaited.
    bool writtenBeforeConsent;
};

class PictureStore : public ::testing::TestWithParam<StoreCase> {
protected:
    // The product's picture rows that hold the text stored, as `on` sees them.
    int rowsWithTheText(Connection& on, int codprod) {
        const std::optional<Result> result =
            runStatement(on, "select count(*) from fotoproduto where codprod=" + std::to_string(codprod) +
                                 " and foto='" + pictureText + "'");
        return std::stoi(std::string(result->rows.cell(0, 0).value_or("-1")));
    }

    ScratchCatalog catalog{"catalog_picture_store"};
    Connection connection{catalog.settings()};
    Connection other{catalog.settings()};
};

class PictureStoreSeen : public ::testing::Test {
protected:
    ScratchCatalog catalog{"catalog_picture_seen"};
    Connection connection{catalog.settings()};
};

} // namespace

// In a table that takes transactions, the text is written while consent is awaited, and seen by nobody else
// until it is given; in one that does not, nothing is written before. Without consent nothing lasts, and the
// query keeps its change.
TEST_P(PictureStore, WritesTheTextOnlyWhereItCanBeTakenBackAndKeepsItOnlyWithConsent) {
    const StoreCase& c = GetParam();
    catalog.admin().execute("ALTER TABLE " + catalog.name() + ".fotoproduto ENGINE=" + c.engine);
    const bool hadPicture =
        catalog.admin().scalar("SELECT COUNT(*) FROM " + catalog.name() +
                               ".fotoproduto WHERE codprod=" + std::to_string(c.codprod)) != "0";
    Query pictures(connection, "qryImagePro");
    pictures.setStatement(productPictureRows(std::to_string(c.codprod)));
    pictures.open();
    pictures.edit();
    pictures.fieldByName("codprod").setText(std::to_string(c.codprod));
    pictures.fieldByName("foto").setText(pictureText);

    int seenByStore = -1;
    int seenByOthers = -1;
    std::size_t sent = 0;
    std::size_t sentAtConsent = 0;
    std::optional<StoredPicture> stored;
    const auto store = [&] {
        pictures.post([&](const PendingRow& row) {
            stored = storePicture(connection, c.codprod, row,
                                  {.sent = [&](std::size_t sentSoFar, std::size_t) { sent = sentSoFar; },
                                   .consents =
                                       [&] {
                                           sentAtConsent = sent;
                                           seenByStore = rowsWithTheText(connection, c.codprod);
                                           seenByOthers = rowsWithTheText(other, c.codprod);
                                           return c.consents;
                                       }});
            if (!stored)
                throw std::runtime_error("withheld");
            return stored->row;
        });
    };
    if (c.consents)
        store();
    else
        EXPECT_THROW(store(), std::runtime_error);

    EXPECT_EQ(seenByStore, c.writtenBeforeConsent ? 1 : 0);
    EXPECT_EQ(seenByOthers, 0);
    EXPECT_EQ(sentAtConsent, c.writtenBeforeConsent ? pictureText.size() : 0);
    EXPECT_EQ(rowsWithTheText(other, c.codprod), c.consents ? 1 : 0);
    if (!c.consents) {
        EXPECT_NE(pictures.state(), QueryState::Browse);
        EXPECT_EQ(pictures.fieldByName("foto").text(), pictureText);
        return;
    }
    EXPECT_EQ(pictures.state(), QueryState::Browse);
    EXPECT_EQ(pictures.fieldByName("foto").text(), pictureText);
    // A replaced picture is kept to be undone; a new row replaced nothing.
    EXPECT_EQ(stored->replacement.has_value(), hadPicture);
    if (stored->replacement) {
        EXPECT_EQ(stored->replacement->codprod, c.codprod);
    }
    // A row added to a product without one is kept to be undone too: its undo takes the row away.
    EXPECT_EQ(stored->addition.has_value(), !hadPicture);
    if (stored->addition) {
        EXPECT_EQ(undoPictureChange(other, *stored->addition), UndoOutcome::Undone);
        EXPECT_EQ(rowsWithTheText(other, c.codprod), 0);
    }
}

// A caller that showed the product's picture to someone is asked, inside the store, whether it is still the
// one shown; when it is not, nothing is written and the caller's other checks are not asked.
TEST_F(PictureStoreSeen, APictureChangedSinceItWasShownIsNotReplaced) {
    const std::string before =
        catalog.admin().scalar("SELECT sha2(foto, 256) FROM " + catalog.name() +
                               ".fotoproduto WHERE codprod=" + std::to_string(fixture::soapJpeg));
    Query pictures(connection, "qryImagePro");
    pictures.setStatement(productPictureRows(std::to_string(fixture::soapJpeg)));
    pictures.open();
    pictures.edit();
    pictures.fieldByName("foto").setText(pictureText);
    std::optional<std::string> seenDigest;
    bool consentAsked = false;
    std::optional<StoredPicture> stored;
    EXPECT_THROW(pictures.post([&](const PendingRow& row) {
        stored = storePicture(connection, fixture::soapJpeg, row,
                              {.sent = {},
                               .consents =
                                   [&] {
                                       consentAsked = true;
                                       return true;
                                   },
                               .stillAsSeen =
                                   [&](const std::optional<StoredPictureRow>& current) {
                                       seenDigest = current ? current->digest : std::nullopt;
                                       return false;
                                   }});
        if (!stored)
            throw std::runtime_error("withheld");
        return stored->row;
    }),
                 std::runtime_error);
    EXPECT_FALSE(stored.has_value());
    EXPECT_FALSE(consentAsked);
    EXPECT_EQ(seenDigest, before);
    EXPECT_EQ(catalog.admin().scalar("SELECT sha2(foto, 256) FROM " + catalog.name() +
                                     ".fotoproduto WHERE codprod=" + std::to_string(fixture::soapJpeg)),
              before);
}

INSTANTIATE_TEST_SUITE_P(
    EnginesAndAnswers, PictureStore,
    ::testing::Values(StoreCase{"transactionsKept", "InnoDB", fixture::conditionerNoPicture, true, true},
                      StoreCase{"transactionsWithheld", "InnoDB", fixture::conditionerNoPicture, false, true},
                      StoreCase{"transactionsReplaced", "InnoDB", fixture::soapJpeg, true, true},
                      StoreCase{"noTransactionsKept", "MyISAM", fixture::conditionerNoPicture, true, false},
                      StoreCase{"noTransactionsWithheld", "MyISAM", fixture::soapJpeg, false, false}),
    [](const ::testing::TestParamInfo<StoreCase>& param) { return std::string(param.param.name); });
