-- schema: firm
-- The module rights that guard writes, checked on the server as well as in the forms.
--
-- FN_WRITE_RIGHT_MAP() is the one list of what each right guards: a table, and where only
-- some of its columns are the guarded decision, the column; the RIGHTS column whose letter
-- the user needs, the letters that allow the write, and the message the form shows. Rows of
-- the same table and column are alternatives (any one of their rights allows the write);
-- rows of different columns must all be met. The owner of each table sets the trigger that
-- calls TRG_WRITE_RIGHT(); procedures that write guarded tables call FN_CHECK_WRITE_RIGHT()
-- before they start.
--
-- Who writes is the connection's own role (session_user), through FN_SESSION_LOGIN: a SECURITY
-- DEFINER procedure does not lend its owner's rights to its caller here. A superuser session
-- (the installer, the server's own maintenance) is not checked.

-- The role that owns the functions reading RIGHTS (40_users_rights.sql gives it its rights
-- there); this file comes first.
DO $$BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'velmora_guard') THEN
        CREATE ROLE velmora_guard NOLOGIN;
    END IF;
END$$;

-- The maps are plain SQL without settings of their own, so the row guard's queries take them
-- in as their own (a function with settings is planned again on every call, on every row
-- written); their types are named with their schema, whatever the caller's path.
CREATE OR REPLACE FUNCTION FN_WRITE_RIGHT_MAP()
RETURNS TABLE (WR_TABLE varchar, WR_COLUMN varchar, WR_RIGHT varchar, WR_LETTERS varchar, WR_MSG varchar)
LANGUAGE sql IMMUTABLE AS $$
    SELECT x.t::pg_catalog.varchar, x.c::pg_catalog.varchar, x.r::pg_catalog.varchar, x.l::pg_catalog.varchar,
           x.m::pg_catalog.varchar FROM (VALUES
        -- warranty claims: the headquarters decision on the claim, its lines and approvals
        ('CLAIMM',         '',               'CLAIM',     'Y', 'Yetkiniz yok!'),
        ('CLAIMI',         '',               'CLAIM',     'Y', 'Yetkiniz yok!'),
        ('CLAIMONAY',      '',               'CLAIM',     'Y', 'Yetkiniz yok!'),
        -- labour prices: the group prices, and the price and time of each labour operation,
        -- which the labour-operation catalogue writes as well
        ('FRTFYT',         '',               'FRT_FIYAT', 'Y', 'Yetkiniz yok!'),
        ('FRT',            'BIRIM_FIYAT_TL', 'FRT_FIYAT', 'Y', 'Yetkiniz yok!'),
        ('FRT',            'BIRIM_FIYAT_TL', 'FRTFCT',    'Y', 'Yetkiniz yok!'),
        ('FRT',            'FRT_ZAMAN',      'FRT_FIYAT', 'Y', 'Yetkiniz yok!'),
        ('FRT',            'FRT_ZAMAN',      'FRTFCT',    'Y', 'Yetkiniz yok!'),
        -- vehicle price circulars
        ('FIYATSIRKUM',    '',               'DIGER05',   'Y', 'Yetkiniz yok!'),
        ('FIYATSIRKUD',    '',               'DIGER05',   'Y', 'Yetkiniz yok!'),
        ('FIYATSIRKUP',    '',               'DIGER05',   'Y', 'Yetkiniz yok!'),
        ('FIYATSIRKUPRIM', '',               'DIGER05',   'Y', 'Yetkiniz yok!'),
        -- spare-part orders given by headquarters
        ('VERSIPMA',       '',               'AL_SIP',    'Y', 'Yetkiniz yok!'),
        ('VERSIPDE',       '',               'AL_SIP',    'Y', 'Yetkiniz yok!'),
        -- vehicle sales and the fleet sales offers
        ('ASATIS',         '',               'ARAC_SAT',  'Y', 'Yetkiniz yok!'),
        ('SATISTEKM',      '',               'DIGER14',   'Y', 'Yetkiniz yok!'),
        ('SATISTEKD',      '',               'DIGER14',   'Y', 'Yetkiniz yok!'),
        ('SATISTEKPRIM',   '',               'DIGER14',   'Y', 'Yetkiniz yok!'),
        -- the general parameters, and the company information of the same form (the SMS
        -- account columns of that row belong to the SMS form)
        ('PARAMET',        '',               'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'EADI',           'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'ADI',            'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'MESULAD',        'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'ADR1',           'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'ADR2',           'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'ADR3',           'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'TLF',            'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'VERGINO',        'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'VERGIDAIRE',     'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'OZEL',           'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'HATIRLA',        'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'HATGUNB',        'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'HATGUNA',        'PARAM',     'Y', 'Yetkiniz yok!'),
        -- warranty: the claims' own tables, statements, templates, manufacturer claims, control forms
        ('CLAIMD',          '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CLAIMREQ',        '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CLAIMRET',        '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CLAIMT',          '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CLAIMTI',         '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CLAIMEXM',        '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CLAIMEXD',        '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CCLAIMM',         '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CCLAIMI',         '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CCLAIMEXM',       '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CCLAIMMSG',       '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('KONTFORMM',       '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('KONTFORMD',       '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('GRNKOSUL',        '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('YPMALIYET',       '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CLKODTIP',        '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        -- technical campaigns: the workshop's campaign right, or the claims that use them
        ('KAMPANYA',        '',               'DISPOZ',     'Y', 'Yetkiniz yok!'),
        ('KAMPANYA',        '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('KAMPDOC',         '',               'DISPOZ',     'Y', 'Yetkiniz yok!'),
        ('KAMPEXM',         '',               'DISPOZ',     'Y', 'Yetkiniz yok!'),
        ('KAMPEXD',         '',               'DISPOZ',     'Y', 'Yetkiniz yok!'),
        -- service campaigns and their statements
        ('MKAMPIE',         '',               'DIGER18',    'YEOBA', 'Yetkiniz yok!'),
        ('MKAMPIEAY',       '',               'DIGER18',    'YEOBA', 'Yetkiniz yok!'),
        ('MKAMPIEBAKIM',    '',               'DIGER18',    'YEOBA', 'Yetkiniz yok!'),
        ('MKAMPEXM',        '',               'DIGER18',    'Y', 'Yetkiniz yok!'),
        ('MKAMPEXD',        '',               'DIGER18',    'Y', 'Yetkiniz yok!'),
        ('KAMPBAK',         '',               'DIGER18',    'Y', 'Yetkiniz yok!'),
        ('ZTMPKAMPEXRAPOR', '',               'DIGER18',    'OYBEA', 'Yetkiniz yok!'),
        -- vehicles: the vehicle card (vehicle purchase or campaign query right) and the claims that write its dates
        ('ARAC',            '',               'ARAC_AL',    'Y', 'Yetkiniz yok!'),
        ('ARAC',            '',               'DIGER04',    'Y', 'Yetkiniz yok!'),
        ('ARAC',            '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('ARACNOT',         '',               'ARAC_AL',    'Y', 'Yetkiniz yok!'),
        ('ARACNOT',         '',               'DIGER04',    'Y', 'Yetkiniz yok!'),
        ('ARACNOT',         '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('BASATIS',         '',               'ARAC_AL',    'Y', 'Yetkiniz yok!'),
        ('BASATIS',         '',               'DIGER04',    'Y', 'Yetkiniz yok!'),
        ('ARACBAYIDURUM',   '',               'ARAC_AL',    'OY', 'Yetkiniz yok!'),
        ('ARACDURUM',       '',               'SUPERVIZOR', 'A', 'Yetkiniz yok!'),
        -- vehicle sales, orders, credits and test drives
        ('ARACFIYAT',       '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('ARCPRTFY',        '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('ARCSIP',          '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('BAYICARIB',       '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('KREDIBANKA',      '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('KREDIORAN',       '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('KREDIBASVURU',    '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('KREDIBASVURUD',   '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('MODBIL_A',        '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('POQ',             '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('POQLOCK',         '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('TESTSRS',         '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        -- models and their pictures: marketing, vehicle sales, or the warranty's model columns
        ('MODEL',           '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('MODEL',           '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('MODEL',           '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('RESIMLER',        '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('RESIMLER',        '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('RESIMLER',        '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('RESIMLER',        '',               'SUPERVIZOR', 'A', 'Yetkiniz yok!'),
        -- marketing: vehicle features, visit plans, sales procedures, marketing cards
        ('ARACRAKIP',       '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('MARKAMODEL',      '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('MODELOZ',         '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('OZELLIK',         '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('AKTIFZ',          '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('SATISPRO',        '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('MUSKART',         '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        -- after-sales fleet customers and their offers
        ('MUSTERI',         '',               'DIGER09',    'Y', 'Yetkiniz yok!'),
        ('MUSTERIKISI',     '',               'DIGER09',    'Y', 'Yetkiniz yok!'),
        ('MUSTERIPARK',     '',               'DIGER09',    'Y', 'Yetkiniz yok!'),
        ('MUSTERIVNO',      '',               'DIGER09',    'Y', 'Yetkiniz yok!'),
        ('TEKLIFM',         '',               'DIGER09',    'Y', 'Yetkiniz yok!'),
        ('TEKLIFD',         '',               'DIGER09',    'Y', 'Yetkiniz yok!'),
        -- spare parts: the stock card (prices and quantities with it), groups, discounts, order types
        ('STOK',            '',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('GRUP',            '',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('ISKORAN',         '',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('RABAT',           '',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('SIPODE',          '',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('SIPTIP',          '',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('INFOS',           '',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('CEKIRDEKVERI',    '',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('CEKIRDEKVERI_LOG','',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('STOKC',           '',               'SER_STOK',   'Y', 'Yetkiniz yok!'),
        -- exchange rates
        ('KURDEGER',        '',               'DOVIZ_KUR',  'Y', 'Yetkiniz yok!'),
        -- accounts and the stock, store and account movements of documents and returns
        ('CARI',            '',               'CARI',       'Y', 'Yetkiniz yok!'),
        ('CARIHRK',         '',               'CARI',       'Y', 'Yetkiniz yok!'),
        ('CARIHRK',         '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('CARIHRK',         '',               'MALIYET',    'Y', 'Yetkiniz yok!'),
        ('CARIHRK',         '',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('CARIHRK',         '',               'AL_SIP',     'Y', 'Yetkiniz yok!'),
        ('STOKHRK',         '',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('STOKHRK',         '',               'MALIYET',    'Y', 'Yetkiniz yok!'),
        ('STOKHRK',         '',               'AL_SIP',     'Y', 'Yetkiniz yok!'),
        ('STOKHRK',         '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('DEPOHRK',         '',               'STOK',       'Y', 'Yetkiniz yok!'),
        ('DEPOHRK',         '',               'MALIYET',    'Y', 'Yetkiniz yok!'),
        ('DEPOHRK',         '',               'AL_SIP',     'Y', 'Yetkiniz yok!'),
        ('DEPOHRK',         '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('IADETALEP',       '',               'MALIYET',    'Y', 'Yetkiniz yok!'),
        ('IADETALEPD',      '',               'MALIYET',    'Y', 'Yetkiniz yok!'),
        ('IADESANALALIS',   '',               'MALIYET',    'Y', 'Yetkiniz yok!'),
        -- parts orders, quotas, targets, the order matrix, notifications and cargo
        ('BAYIYPSP',        '',               'AL_SIP',     'Y', 'Yetkiniz yok!'),
        ('BAYIYPKOTA',      '',               'AL_SIP',     'Y', 'Yetkiniz yok!'),
        ('SIPMTRX',         '',               'AL_SIP',     'Y', 'Yetkiniz yok!'),
        ('STOKONER',        '',               'AL_SIP',     'YON', 'Yetkiniz yok!'),
        ('MESSAGES',        '',               'AL_SIP',     'YON', 'Yetkiniz yok!'),
        ('BAYIYPHEDEF',     '',               'SATIS',      'Y', 'Yetkiniz yok!'),
        ('KARGOTAKIP',      '',               'SATIS',      'Y', 'Yetkiniz yok!'),
        ('BAYIFISTKONAY',   '',               'SUPERVIZOR', 'A', 'Yetkiniz yok!'),
        -- workshop: work orders and their forms, labour catalogue, packages, devices, callbacks
        ('ISEMRI',          '',               'IS_EMRI',    'Y', 'Yetkiniz yok!'),
        ('SASEDEGIS',       '',               'IS_EMRI',    'Y', 'Yetkiniz yok!'),
        ('BELGEFORM',       '',               'IS_EMRI',    'Y', 'Yetkiniz yok!'),
        ('BELGEFORMD',      '',               'IS_EMRI',    'Y', 'Yetkiniz yok!'),
        ('BELGEFORMCEVAP',  '',               'IS_EMRI',    'Y', 'Yetkiniz yok!'),
        ('BELGEFORMTIP',    '',               'IS_EMRI',    'Y', 'Yetkiniz yok!'),
        ('TARIZPAR',        '',               'FRTFCT',     'Y', 'Yetkiniz yok!'),
        ('IPAKET',          '',               'DISPOZ',     'Y', 'Yetkiniz yok!'),
        ('IPAKET',          '',               'DIGER22',    'Y', 'Yetkiniz yok!'),
        ('IPAKFRT',         '',               'DISPOZ',     'Y', 'Yetkiniz yok!'),
        ('IPAKFRT',         '',               'DIGER22',    'Y', 'Yetkiniz yok!'),
        ('IPARCAYR',        '',               'DISPOZ',     'Y', 'Yetkiniz yok!'),
        ('IPARCAYR',        '',               'DIGER22',    'Y', 'Yetkiniz yok!'),
        ('CIHAZAPARAT',     '',               'SEPO_STOK',  'Y', 'Yetkiniz yok!'),
        ('BAKIMTAKIP',      '',               'DISPOZ',     'YO', 'Yetkiniz yok!'),
        ('BAKIMTAKIPHIST',  '',               'DISPOZ',     'YO', 'Yetkiniz yok!'),
        ('ZTMP_BAKIMTAKIP', '',               'DISPOZ',     'YO', 'Yetkiniz yok!'),
        ('TELRAP',          '',               'DIGER07',    'OY', 'Yetkiniz yok!'),
        -- quality reports and technical support requests
        ('UKRM',            '',               'DIGER06',    'Y', 'Yetkiniz yok!'),
        ('UKREXM',          '',               'DIGER06',    'Y', 'Yetkiniz yok!'),
        ('UKREXD',          '',               'DIGER06',    'Y', 'Yetkiniz yok!'),
        ('TDTFORM',         '',               'DIGER17',    'ONYT', 'Yetkiniz yok!'),
        ('TDTHAVUZ',        '',               'DIGER17',    'ONYT', 'Yetkiniz yok!'),
        -- the documents of every module: each module's write right, or an administrator
        ('BINDOC',          '',               'SUPERVIZOR', 'A', 'Yetkiniz yok!'),
        ('BINDOC',          '',               'DIGER16',    'Y', 'Yetkiniz yok!'),
        ('BINDOC',          '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('BINDOC',          '',               'DIGER17',    'Y', 'Yetkiniz yok!'),
        ('BINDOC',          '',               'DIGER20',    'Y', 'Yetkiniz yok!'),
        ('BINDOC',          '',               'IS_EMRI',    'Y', 'Yetkiniz yok!'),
        ('BINDOC',          '',               'VER_SIP',    'Y', 'Yetkiniz yok!'),
        ('BINDOC',          '',               'DIGER18',    'YE', 'Yetkiniz yok!'),
        ('BINDOC',          '',               'ARAC_AL',    'Y', 'Yetkiniz yok!'),
        ('BINDOC',          '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        -- dealers' personnel and training, the dealers' organisation chart
        ('ISCIUSTA',        '',               'PERSONEL',   'Y', 'Yetkiniz yok!'),
        ('PEREGIT',         '',               'PERSONEL',   'Y', 'Yetkiniz yok!'),
        ('BAYIPOZ',         '',               'DIGER20',    'Y', 'Yetkiniz yok!'),
        ('EGITIM',          '',               'DIGER20',    'OY', 'Yetkiniz yok!'),
        ('EGITIMYER',       '',               'DIGER20',    'OY', 'Yetkiniz yok!'),
        ('EGITMEN',         '',               'DIGER20',    'OY', 'Yetkiniz yok!'),
        ('EGITIMGOR',       '',               'DIGER20',    'OY', 'Yetkiniz yok!'),
        ('EGITIMPER',       '',               'DIGER20',    'OY', 'Yetkiniz yok!'),
        ('EGITIMPR',        '',               'DIGER20',    'OY', 'Yetkiniz yok!'),
        -- the dealer list, the services and the surveys, written with the parameter right
        ('BAYIDB',          '',               'PARAM',      'Y', 'Yetkiniz yok!'),
        ('BAYIMHTP',        '',               'PARAM',      'Y', 'Yetkiniz yok!'),
        ('SERVISLR',        '',               'PARAM',      'Y', 'Yetkiniz yok!'),
        ('ANKET',           '',               'PARAM',      'Y', 'Yetkiniz yok!'),
        ('ANKETSORU',       '',               'PARAM',      'Y', 'Yetkiniz yok!'),
        ('SORULAR',         '',               'PARAM',      'Y', 'Yetkiniz yok!'),
        ('CEVAPLAR',        '',               'PARAM',      'Y', 'Yetkiniz yok!'),
        ('CEVAPSEC',        '',               'PARAM',      'Y', 'Yetkiniz yok!'),
        ('PERIYOT',         '',               'PARAM',      'Y', 'Yetkiniz yok!'),
        -- dealer messages, online calls and the SMS statistics
        ('BAYIMSG',         '',               'SUPERVIZOR', 'A', 'Yetkiniz yok!'),
        ('BAYIMSG',         '',               'DIGER16',    'Y', 'Yetkiniz yok!'),
        ('MESAJ',           '',               'SUPERVIZOR', 'AS', 'Yetkiniz yok!'),
        -- the definition lists' tables, the vehicle masters and a model's details
        ('TEDARIKCI',       '',               'SATIS',      'Y', 'Yetkiniz yok!'),
        ('BOLGE',           '',               'PARAM',      'Y', 'Yetkiniz yok!'),
        ('CLAIMIX',         '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('CLAIMYETKI',      '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('RENK',            '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('RENK',            '',               'ARAC_AL',    'Y', 'Yetkiniz yok!'),
        ('MODELKOD',        '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('MODELKOD',        '',               'ARAC_AL',    'Y', 'Yetkiniz yok!'),
        ('TAVERGI',         '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('TAVERGI',         '',               'ARAC_AL',    'Y', 'Yetkiniz yok!'),
        ('AKSESUAR',        '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('AKSESUAR',        '',               'ARAC_AL',    'Y', 'Yetkiniz yok!'),
        ('MODELAKS',        '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('MODELAKS',        '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('MODELAKS',        '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        ('MODELRNK',        '',               'DIGER05',    'Y', 'Yetkiniz yok!'),
        ('MODELRNK',        '',               'ARAC_SAT',   'Y', 'Yetkiniz yok!'),
        ('MODELRNK',        '',               'CLAIM',      'Y', 'Yetkiniz yok!'),
        -- a work order's parts and labour lines; the parts sales sent to the transfer again
        ('ISEAYRIN',        '',               'IS_EMRI',    'Y', 'Yetkiniz yok!'),
        ('ISCILIK',         '',               'IS_EMRI',    'Y', 'Yetkiniz yok!'),
        ('BAYIYPSPB',       '',               'SATIS',      'Y', 'Yetkiniz yok!'),
        ('BSATIS',          '',               'SATIS',      'Y', 'Yetkiniz yok!'),
        -- appraisals and a quality report's lines
        ('ARACEKSPERTIZ',   '',               'EXPER',      'Y', 'Yetkiniz yok!'),
        ('ARACEKSPERTIZD',  '',               'EXPER',      'Y', 'Yetkiniz yok!'),
        ('UKRD',            '',               'DIGER06',    'Y', 'Yetkiniz yok!'),
        -- what only an administrator writes: the password policy, headquarters' departments and duties,
        -- the purchase preferences, the version log (user type A is the RIGHTS column SUPERVIZOR)
        ('PWPOLICY',        '',               'SUPERVIZOR', 'A', 'Yetkiniz yok!'),
        ('DEPARTMAN',       '',               'SUPERVIZOR', 'A', 'Yetkiniz yok!'),
        ('GOREV',           '',               'SUPERVIZOR', 'A', 'Yetkiniz yok!'),
        ('TERCIHLR',        '',               'SUPERVIZOR', 'A', 'Yetkiniz yok!'),
        ('VERSIONLOG',      '',               'SUPERVIZOR', 'A', 'Yetkiniz yok!'),
        -- a personnel row's e-mail address: where the server sends mail (resets, forwards)
        ('PERSONEL',         'PERS_EMAIL',     'SUPERVIZOR', 'AS', 'Bu işlem için yetkiniz yok.'),
        ('PERSONEL',         'PERS_EMAIL_OLD', 'SUPERVIZOR', 'AS', 'Bu işlem için yetkiniz yok.'),
        -- accounts, rights, report rights and stored SQL reports: kept by their own guards in
        -- their owners' files (an administrator's or supervisor's own session), listed here so
        -- that the map names every table a user may write
        ('RIGHTS',           '',               'SUPERVIZOR', 'AS', 'Bu işlem için yetkiniz yok.'),
        ('RAPPER',           '',               'SUPERVIZOR', 'AS', 'Bu işlem için yetkiniz yok.'),
        ('RB_RIGHTS',        '',               'SUPERVIZOR', 'AS', 'Bu işlem için yetkiniz yok.'),
        ('SQLRAPOR',         '',               'SUPERVIZOR', 'A',  'Bu işlem için yetkiniz yok.')
    ) AS x (t, c, r, l, m);
$$;

-- The tables every signed-in user of the firm may write, and why; no module right guards
-- them. WO_USER_COLUMN, when given, binds each row to its user: the server sets it to the
-- session's login on every insert and update, and a user's update or delete reaches only his
-- own rows (others' rows are left as they are). WO_DATE_COLUMN is set to the server's clock.
-- WO_PRIVS 'I': append-only (the user adds rows, never changes or deletes one); 'IUD': all.
CREATE OR REPLACE FUNCTION FN_WRITE_OPEN_MAP()
RETURNS TABLE (WO_TABLE varchar, WO_USER_COLUMN varchar, WO_DATE_COLUMN varchar, WO_PRIVS varchar, WO_REASON varchar)
LANGUAGE sql IMMUTABLE AS $$
    SELECT x.t::pg_catalog.varchar, x.u::pg_catalog.varchar, x.d::pg_catalog.varchar, x.p::pg_catalog.varchar,
           x.r::pg_catalog.varchar FROM (VALUES
        ('LOGISLEM',   'LOG_USER', 'LOG_DATE', 'I',   'the action log: every user''s clicks, reports, program start and close'),
        ('CLAIMHIST',  'UPD_USER', 'INS_DATE', 'I',   'the claim history: a state recorded by every claim save'),
        ('SCREENLOCK', 'LCK_USER', 'LCK_DATE', 'IUD', 'his own screen locks'),
        ('PERSTAT',    '',         '',         'IUD', 'each program reports its user''s online state'),
        ('ERPREQ',     '',         '',         'IUD', 'the online questions to the ERP, asked from every form'),
        ('STOKMREQ',   '',         '',         'IUD', 'the online stock questions to the ERP, asked from every form'),
        ('STOKMREQMULTI', '',      '',         'IUD', 'the stock comparison''s questions to the ERP'),
        ('REHBER',     '',         '',         'IUD', 'the phone book, kept by every user (its form checks no right)'),
        ('DEMIRKART',  '',         '',         'IUD', 'the fixed assets list (its form checks no right)'),
        ('PERSONEL',   '',         '',         'IUD', 'headquarters'' personnel (its form checks no right; the e-mail address is guarded)'),
        ('TALEP',      '',         '',         'IUD', 'the dealers'' requests (their forms check no right)'),
        ('ZIYARET',    '',         '',         'IUD', 'the visit calendar (its form checks no right)'),
        ('ZIYARETP',   '',         '',         'IUD', 'the visit calendar''s persons (its form checks no right)'),
        ('PARAMLIST',  '',         '',         'IUD', 'the parameter lists, each list under its own right in its form'),
        ('BAYIOPERASYONDEGER', '', '',         'IUD', 'the dealers'' operation figures of the service invoice report')
    ) AS x (t, u, d, p, r);
$$;

-- True for a session that is not checked: a superuser's (the installer's).
CREATE OR REPLACE FUNCTION FN_UNCHECKED_WRITER() RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname OPERATOR(pg_catalog.=) session_user AND r.rolsuper);
$$;

-- Refuses, with the form's message (SQLSTATE 42501), a write of P_TABLE that the session's
-- user may not make: P_COLUMNS are the columns written (upper or lower case), NULL for all of
-- them. The letter is the first character of the user's RIGHTS column; no accepted login
-- holds no right. Names change case in the code-point collation (ucs_basic): the database's
-- Turkish rules would make a dotted capital of the small i.
CREATE OR REPLACE FUNCTION FN_CHECK_WRITE_RIGHT(P_TABLE varchar, P_COLUMNS varchar[] DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $$
DECLARE
    u jsonb;
    m record;
BEGIN
    IF FN_UNCHECKED_WRITER() THEN
        RETURN;
    END IF;
    SELECT to_jsonb(x) INTO u FROM RIGHTS x WHERE x.LOGIN_NAME = FN_SESSION_LOGIN();
    FOR m IN
        SELECT w.WR_COLUMN, min(w.WR_MSG) AS MSG,
               bool_or(COALESCE(left(u ->> lower(w.WR_RIGHT COLLATE ucs_basic), 1), '') <> ''
                       AND strpos(w.WR_LETTERS, left(u ->> lower(w.WR_RIGHT COLLATE ucs_basic), 1)) > 0) AS ALLOWED
          FROM FN_WRITE_RIGHT_MAP() w
         WHERE w.WR_TABLE = upper(P_TABLE COLLATE ucs_basic)
           AND (w.WR_COLUMN = '' OR P_COLUMNS IS NULL
                OR w.WR_COLUMN = ANY (SELECT upper(c COLLATE ucs_basic) FROM unnest(P_COLUMNS) c))
         GROUP BY w.WR_COLUMN
         ORDER BY w.WR_COLUMN
    LOOP
        IF NOT m.ALLOWED THEN
            RAISE EXCEPTION '%', m.MSG USING ERRCODE = '42501';
        END IF;
    END LOOP;
END$$;

-- The value of a user column of a table, cut to the column's width.
CREATE OR REPLACE FUNCTION FN_STAMP_TEXT(P_REL oid, P_COLUMN text, P_VALUE text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN a.atttypmod > 4 AND a.atttypid IN ('varchar'::regtype, 'bpchar'::regtype)
                THEN left(P_VALUE, a.atttypmod - 4) ELSE P_VALUE END
      FROM pg_catalog.pg_attribute a
     WHERE a.attrelid = P_REL AND a.attname = lower(P_COLUMN COLLATE ucs_basic) AND NOT a.attisdropped;
$$;

-- The user a who-column records for the session's login: the login itself, cut to the column;
-- a value the client sent is kept only where it names the same user in the forms' other
-- shape, '<code>/<his user name>'.
CREATE OR REPLACE FUNCTION FN_STAMP_USER(P_REL oid, P_COLUMN text, P_GIVEN text, P_LOGIN varchar) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF P_GIVEN LIKE '%/%' AND substr(P_GIVEN, strpos(P_GIVEN, '/') + 1)
                              = (SELECT r.USER_NAME FROM RIGHTS r WHERE r.LOGIN_NAME = P_LOGIN) THEN
        RETURN P_GIVEN;
    END IF;
    RETURN FN_STAMP_TEXT(P_REL, P_COLUMN, P_LOGIN);
END$$;

-- The row trigger of every guarded table: the writer must be a signed-in user of the firm
-- and hold the map's rights (a column counts as written when its value changes: an insert
-- writes the columns it fills, a delete the columns the row had filled). Who and when are the
-- server's: a table's INS_USER / INS_DATE are set on insert and kept afterwards, UPD_USER /
-- UPD_DATE set on every update (and on an insert that fills them), and a bound table's user
-- and date columns (FN_WRITE_OPEN_MAP) always; whatever the client sent. A BEFORE trigger, so
-- RETURNING and the next read show what was stored.
CREATE OR REPLACE FUNCTION TRG_WRITE_RIGHT() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    cols varchar[];
    o jsonb;
    n jsonb;
    tbl varchar := upper(TG_TABLE_NAME COLLATE ucs_basic);
    login varchar;
    open record;
    st jsonb := '{}';
    now_text text := clock_timestamp()::timestamp(3)::text;
BEGIN
    -- A table whose rights are the table's alone, with no user or stamp to set in its rows, is
    -- checked once for the whole statement (SP_GUARD_WRITES chooses): the answer is the same
    -- for every row, and a bulk write then pays for one check, not one a row.
    IF TG_LEVEL = 'STATEMENT' THEN
        PERFORM FN_CHECK_WRITE_RIGHT(TG_TABLE_NAME::varchar, NULL);   -- passes the installer itself
        RETURN NULL;
    END IF;
    IF FN_UNCHECKED_WRITER() THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    login := FN_SESSION_LOGIN();
    o := CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END;
    n := CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END;
    SELECT * INTO open FROM FN_WRITE_OPEN_MAP() w WHERE w.WO_TABLE = tbl;
    -- without a user the map's own check refuses a guarded table; an open one is refused here
    IF login IS NULL AND FOUND THEN
        RAISE EXCEPTION 'Bu işlem için yetkiniz yok.' USING ERRCODE = '42501';
    END IF;
    IF FOUND AND open.WO_USER_COLUMN <> '' THEN
        -- another user's row is not his to change or delete
        IF TG_OP <> 'INSERT' AND (o ->> lower(open.WO_USER_COLUMN COLLATE ucs_basic))
               IS DISTINCT FROM FN_STAMP_TEXT(TG_RELID, open.WO_USER_COLUMN, login) THEN
            RETURN NULL;
        END IF;
        st := st || jsonb_build_object(lower(open.WO_USER_COLUMN COLLATE ucs_basic), FN_STAMP_TEXT(TG_RELID, open.WO_USER_COLUMN, login));
    END IF;
    IF FOUND AND open.WO_DATE_COLUMN <> '' THEN
        st := st || jsonb_build_object(lower(open.WO_DATE_COLUMN COLLATE ucs_basic), now_text);
    END IF;
    IF EXISTS (SELECT 1 FROM FN_WRITE_RIGHT_MAP() w WHERE w.WR_TABLE = tbl AND w.WR_COLUMN <> '') THEN
        SELECT COALESCE(array_agg(k.key::varchar), '{}') INTO cols
          FROM jsonb_object_keys(COALESCE(n, o)) k (key)
         WHERE COALESCE(o -> k.key, 'null'::jsonb) IS DISTINCT FROM COALESCE(n -> k.key, 'null'::jsonb);
    END IF;
    PERFORM FN_CHECK_WRITE_RIGHT(TG_TABLE_NAME::varchar, cols);
    IF TG_OP = 'DELETE' OR login IS NULL THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    -- the record of who and when
    IF n ? 'ins_user' THEN
        st := st || jsonb_build_object('ins_user', CASE WHEN TG_OP = 'INSERT' THEN to_jsonb(FN_STAMP_USER(TG_RELID, 'ins_user', n ->> 'ins_user', login)) ELSE o -> 'ins_user' END);
    END IF;
    IF n ? 'ins_date' AND NOT st ? 'ins_date' THEN
        st := st || jsonb_build_object('ins_date', CASE WHEN TG_OP = 'INSERT' THEN to_jsonb(now_text) ELSE o -> 'ins_date' END);
    END IF;
    IF n ? 'upd_user' AND NOT st ? 'upd_user' AND (TG_OP = 'UPDATE' OR n ->> 'upd_user' IS NOT NULL) THEN
        st := st || jsonb_build_object('upd_user', FN_STAMP_USER(TG_RELID, 'upd_user', n ->> 'upd_user', login));
    END IF;
    IF n ? 'upd_date' AND (TG_OP = 'UPDATE' OR n ->> 'upd_date' IS NOT NULL) THEN
        st := st || jsonb_build_object('upd_date', now_text);
    END IF;
    IF st <> '{}' THEN
        NEW := jsonb_populate_record(NEW, st);
    END IF;
    RETURN NEW;
END$$;

-- Puts the row trigger on each named table of the caller's schema, again on every install:
-- the owning subsystem's file calls it once its tables stand. A table the schema lacks (a
-- schema made from some of the files only) is passed over.
-- A table whose map names no column, which binds no rows to their users and which has no
-- who/when column is checked once a statement; every other one row by row.
CREATE OR REPLACE PROCEDURE SP_GUARD_WRITES(VARIADIC p_tables text[])
LANGUAGE plpgsql AS $$
DECLARE
    t text;
    per_statement boolean;
BEGIN
    FOREACH t IN ARRAY p_tables LOOP
        -- Folded as the server folds unquoted names, whatever the database's own collation.
        t := lower(t COLLATE ucs_basic);
        CONTINUE WHEN to_regclass(quote_ident(t)) IS NULL;
        per_statement :=
            NOT EXISTS (SELECT 1 FROM FN_WRITE_RIGHT_MAP() w
                         WHERE w.WR_TABLE = upper(t COLLATE ucs_basic) AND w.WR_COLUMN <> '')
            AND NOT EXISTS (SELECT 1 FROM FN_WRITE_OPEN_MAP() o WHERE o.WO_TABLE = upper(t COLLATE ucs_basic))
            AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                             WHERE a.attrelid = to_regclass(quote_ident(t)) AND a.attnum > 0 AND NOT a.attisdropped
                               AND a.attname IN ('ins_user', 'ins_date', 'upd_user', 'upd_date'));
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', t || '_write_right', t);
        EXECUTE format('CREATE TRIGGER %I BEFORE INSERT OR UPDATE OR DELETE ON %I '
                       'FOR EACH %s EXECUTE FUNCTION TRG_WRITE_RIGHT()', t || '_write_right', t,
                       CASE WHEN per_statement THEN 'STATEMENT' ELSE 'ROW' END);
    END LOOP;
END$$;

-- A fixed search path (the catalogue first, then this schema, temporary objects last), and the
-- check owned by the role that may read RIGHTS.
DO $$
DECLARE
    sch text := current_schema();
    f text;
BEGIN
    -- the maps and FN_UNCHECKED_WRITER are left without: their callers' paths are fixed
    EXECUTE format('ALTER FUNCTION %I.FN_WRITE_RIGHT_MAP() RESET ALL', sch);
    EXECUTE format('ALTER FUNCTION %I.FN_WRITE_OPEN_MAP() RESET ALL', sch);
    EXECUTE format('ALTER FUNCTION %I.FN_UNCHECKED_WRITER() RESET ALL', sch);
    FOREACH f IN ARRAY ARRAY['FN_STAMP_TEXT(oid, text, text)', 'FN_STAMP_USER(oid, text, text, varchar)',
                             'FN_CHECK_WRITE_RIGHT(varchar, varchar[])', 'TRG_WRITE_RIGHT()'] LOOP
        EXECUTE format('ALTER FUNCTION %I.%s SET search_path = pg_catalog, %I, pg_temp', sch, f, sch);
    END LOOP;
    EXECUTE format('ALTER FUNCTION %I.FN_CHECK_WRITE_RIGHT(varchar, varchar[]) OWNER TO velmora_guard', sch);
END$$;

-- Firms apart: the firm group of this schema holds the privileges on its tables, and only the
-- roles of this schema's users (a RIGHTS row here) are its members; the installation's group
-- (norvam.INSTALLATION.USER_GROUP) holds only what every firm needs of the shared schema.
-- Its name is the installation's group, '_' and four hex digits of the schema's name.
DO $$
BEGIN
    EXECUTE format($f$
        CREATE OR REPLACE FUNCTION %1$I.FN_FIRM_GROUP() RETURNS name
        LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $b$
            SELECT (i.USER_GROUP || '_' || left(md5(%2$L), 4))::name FROM norvam.INSTALLATION i
        $b$ $f$, current_schema(), current_schema());
    EXECUTE format('ALTER FUNCTION %I.FN_FIRM_GROUP() OWNER TO velmora_roles', current_schema());
END$$;

-- Makes the role of a login of this schema a member of the firm group (the group made when
-- missing); nothing for a login without a RIGHTS row here or without a role. Called for every
-- change of a RIGHTS row and by the installer; it only ever puts a user's role into his own
-- firm's group, so anyone may call it.
CREATE OR REPLACE FUNCTION FN_SYNC_FIRM_GROUP(P_LOGIN varchar) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
DECLARE
    g name := FN_FIRM_GROUP();
    rl name;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM RIGHTS r WHERE lower(r.LOGIN_NAME) = lower(P_LOGIN)) THEN
        RETURN;
    END IF;
    rl := FN_USER_ROLE(P_LOGIN);
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = rl) THEN
        RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = g) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN', g);
    END IF;
    IF NOT pg_catalog.pg_has_role(rl, g, 'MEMBER') THEN
        EXECUTE format('GRANT %I TO %I', g, rl);
    END IF;
END$$;
DO $$
DECLARE
    sch text := current_schema();
BEGIN
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO velmora_roles', sch);
    EXECUTE format('ALTER FUNCTION %I.FN_SYNC_FIRM_GROUP(varchar) OWNER TO velmora_roles', sch);
    EXECUTE format('ALTER FUNCTION %1$I.FN_SYNC_FIRM_GROUP(varchar) SET search_path = pg_catalog, %1$I, pg_temp', sch);
END$$;

-- The core's tables of the files before this one: the action log and the screen locks (their
-- entries are in FN_WRITE_OPEN_MAP).
CALL SP_GUARD_WRITES('LOGISLEM', 'SCREENLOCK');
