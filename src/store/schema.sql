-- The delivered database. Text is compared without regard to letter case, as
-- every lookup of the reader expects; booleans are -1 (true) and 0 (false).
PRAGMA journal_mode = WAL;
-- 2: the text indexes are ordered by the store's own case folding.
PRAGMA user_version = 2;

CREATE TABLE rssid (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bt TEXT COLLATE NOCASE,
    lj TEXT COLLATE NOCASE,
    gx INTEGER NOT NULL DEFAULT 0,
    bs INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE newrss (
    id TEXT,
    bt TEXT COLLATE NOCASE,
    lj TEXT COLLATE NOCASE,
    rq TEXT,
    zz TEXT,
    kk INTEGER NOT NULL DEFAULT 0,
    -- The local day of rq as yyyy-mm-dd (NULL when rq is no date the reader
    -- knows): the history finds items by day whatever form their feed uses.
    rqday TEXT
);
CREATE INDEX newrss_bt ON newrss (bt);
CREATE INDEX newrss_lj ON newrss (lj);
CREATE INDEX newrss_rqday ON newrss (rqday);

CREATE TABLE csb (
    csm TEXT COLLATE NOCASE,
    cs INTEGER
);

-- A check box writes 1 for "on"; the update query asks for gx=-1.
CREATE TRIGGER rssid_gx_insert AFTER INSERT ON rssid WHEN NEW.gx = 1
BEGIN
    UPDATE rssid SET gx = -1 WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER rssid_gx_update AFTER UPDATE OF gx ON rssid WHEN NEW.gx = 1
BEGIN
    UPDATE rssid SET gx = -1 WHERE rowid = NEW.rowid;
END;
