-- schema: firm
-- Dealer staff at the demo dealers (working, left, with passports) and their courses; the
-- training catalogue, trainers, locations and programmes in several states with graded
-- participants and one clash; the invitation template and the dealer position template.
-- Every block is guarded, so running the file again adds nothing.

UPDATE ISCIUSTA SET GOREV1 = '1', EMAIL = 'ayse.yilmaz@cagdasoto.example', TEL2 = '0532 111 22 33',
       IS_BAS_TRH = '2015-03-01', MESLEK_BAS_TRH = '2010-09-01', DTAR = '1985-04-12', MEZUNIYET = 'UNIV',
       PASAPORT_NO = 'U1234567', SERTIFIKA = 1, ALDIGI_EGITIM = 'Servis Danışmanlığı', LISTE_SIRA = 2
 WHERE SERVIS_KOD = '0000600210' AND ISCI_KOD = '001' AND GOREV1 IS NULL;
UPDATE ISCIUSTA SET GOREV1 = '2', EMAIL = 'mehmet.demir@cagdasoto.example', TEL2 = '0533 222 33 44',
       IS_BAS_TRH = '2019-06-15', MESLEK_BAS_TRH = '2018-01-10', MEZUNIYET = 'LISE', LISTE_SIRA = 9
 WHERE SERVIS_KOD = '0000600210' AND ISCI_KOD = '002' AND GOREV1 IS NULL;
UPDATE ISCIUSTA SET GOREV1 = '1', EMAIL = 'huseyin.kaya@sahinotobus.example', IS_BAS_TRH = '2012-02-01',
       MESLEK_BAS_TRH = '2005-05-01', MEZUNIYET = 'MESLEK', LISTE_SIRA = 2
 WHERE SERVIS_KOD = '0000600301' AND ISCI_KOD = '001' AND GOREV1 IS NULL;

INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI, ORG_TIP, GRUBU, BOLUMU, LISTE_SIRA, GOREV1, ISCI_TIP,
                      IS_BAS_TRH, AYRILIS_TRH, MESLEK_BAS_TRH, DTAR, EMAIL, TEL2, MEZUNIYET, PASAPORT_NO, SERTIFIKA) VALUES
    ('0000600225', '003', 'Kemal Aksoy', 1, 'S', 'M', 2, '3', 'U', '2020-01-06', NULL, '2016-03-01', '1992-11-02',
     'kemal.aksoy@isikmotor.example', '0535 333 44 55', 'MESLEK', 'U7654321', 0),
    ('0000600318', '004', 'Selin Karaca', 2, 'S', 'K', 3, '3', 'U', '2014-05-01', '2024-08-31', '2012-05-01', '1990-07-21',
     'selin.karaca@example.org', NULL, 'LISE', NULL, 0),
    ('0000600400', '003', 'Ahmet Tunç', 3, 'G', 'G', 9, '3', 'M', '2008-01-02', NULL, '2000-01-01', '1975-02-14',
     'ahmet.tunc@uludagoto.example', '0530 100 00 01', 'LUSTU', 'U1112223', 1),
    ('0000600400', '004', 'Zeynep Arslan', 3, 'S', 'Y', 6, '2', 'N', '2017-09-01', NULL, '2015-09-01', '1993-03-30',
     'zeynep.arslan@uludagoto.example', '0530 100 00 02', 'UNIV', NULL, 0),
    ('0000600225', '001', 'Burak Yıldız', 1, 'S', 'M', 2, '1', 'M', '2011-04-01', NULL, '2006-04-01', '1983-08-08',
     'burak.yildiz@isikmotor.example', '0542 444 55 66', 'UNIV', 'U5556667', 1),
    ('0000600225', '002', 'Deniz Çelik', 1, 'S', 'E', 5, '2', 'N', '2022-02-14', NULL, '2021-01-01', '1998-12-01',
     'deniz.celik@isikmotor.example', NULL, 'MYO', NULL, 0),
    ('0000600318', '003', 'Oğuz Şen', 2, 'S', 'M', 2, '3', 'U', '2018-10-01', NULL, '2014-10-01', '1991-05-05',
     'oguz.sen@sahinotobus.example', '0544 555 66 77', 'MESLEK', 'U8889990', 0),
    ('0000600318', '001', 'Fatma Güneş', 2, 'S', 'M', 2, '1', 'M', '2009-07-01', NULL, '2003-07-01', '1980-01-19',
     'fatma.gunes@ozkantasit.example', '0546 666 77 88', 'UNIV', NULL, 1),
    ('0000600318', '002', 'Emre Koç', 2, 'A', 'S', 9, '2', 'N', '2016-03-01', '2023-12-31', '2016-03-01', '1994-06-06',
     'emre.koc@ozkantasit.example', NULL, 'LISE', NULL, 0),
    ('0000600400', '001', 'Hakan Öztürk', 3, 'S', 'M', 2, '1', 'M', '2013-01-15', NULL, '2007-01-15', '1984-09-09',
     'hakan.ozturk@uludagoto.example', '0548 777 88 99', 'UNIV', 'U3334445', 1),
    ('0000600400', '002', 'İpek Doğan', 3, 'S', 'Y', 6, '3', 'U', '2021-05-03', NULL, '2019-05-03', '1997-10-10',
     'ipek.dogan@uludagoto.example', NULL, 'MYO', NULL, 0),
    -- The same person as Kemal Aksoy (same passport), once recorded under another dealer.
    ('0000600400', '009', 'Kemal Aksoy', 3, 'S', 'M', 2, '3', 'U', '2017-01-02', '2019-12-31', '2016-03-01', '1992-11-02',
     NULL, NULL, 'MESLEK', 'U7654321', 0)
ON CONFLICT DO NOTHING;

INSERT INTO PEREGIT (SERVIS_KOD, ISCI_KOD, SIRA_NO, KURS_KOD, KURS_AD, BAS_TARIH, BIT_TARIH, TOPLAM_SAAT) VALUES
    ('0000600210', '001', 1, '9101', 'Servis Danışmanlığı Temel', '2016-04-04', '2016-04-06', 24),
    ('0000600210', '001', 2, NULL, 'İlk Yardım', '2018-02-12', '2018-02-12', 8),
    ('0000600225', '003', 1, '9102', 'Yüksek Voltaj Güvenliği', '2021-03-08', '2021-03-09', 16)
ON CONFLICT DO NOTHING;

-- Catalogue: the two trainings of the attachments get their durations; one seminar more.
UPDATE EGITIM SET EGIT_TIP = 1, EGITIM_GUN = 3, EGITIM_SAAT = 24, KONTENJAN = 12, EGIT_UCRET = 4500, EGIT_UCRET_DVZ = 'TL',
       EGIT_KAPSAM = 'Müşteri karşılama, iş emri açılışı, teslim.', INS_USER = 'admin', INS_DATE = '2026-01-05'
 WHERE EGIT_ID = 9101 AND EGITIM_GUN IS NULL;
UPDATE EGITIM SET EGIT_TIP = 2, EGITIM_GUN = 2, EGITIM_SAAT = 16, KONTENJAN = 8, EGIT_UCRET = 300, EGIT_UCRET_DVZ = 'EUR',
       EGIT_KAPSAM = 'Yüksek voltaj bileşenlerinde güvenli çalışma.', INS_USER = 'admin', INS_DATE = '2026-01-05'
 WHERE EGIT_ID = 9102 AND EGITIM_GUN IS NULL;
INSERT INTO EGITIM (EGIT_ID, IS_ACTIVE, EGIT_TIP, EGIT_KOD, EGIT_AD, ORG_TIP, EGITIM_GUN, EGITIM_SAAT, KONTENJAN,
                    EGIT_KAPSAM, INS_USER, INS_DATE) VALUES
    (9103, 1, 3, 'OTB-KLM', 'Otobüs Klima Sistemleri Semineri', 2, 1, 6, 20, 'Klima bakım ve arıza tespiti.', 'admin', '2026-02-01'),
    (9104, 0, 1, 'ESKI-01', 'Eski Karbüratör Ayarı', 1, 1, 4, 10, NULL, 'admin', '2020-01-01')
ON CONFLICT DO NOTHING;

INSERT INTO EGITMEN (EGITMEN_AD, PERS_ID, ORG_TIP, HARICI, GRUP, EMAIL, TEL1, AKTIF)
SELECT v.a, v.p, v.o, v.h, v.g, v.e, v.t, v.ak FROM (VALUES
    ('Elif Şahin', 1, 1, 0, 'Satış Sonrası', 'elif.sahin@norva.example', '0212 555 10 10', 1),
    ('Prof. Dr. Cem Akın', NULL, 1, 1, 'Üniversite', 'cem.akin@example.edu', '0312 444 20 20', 1),
    ('Gül Aydın', 3, 2, 0, 'Yedek Parça', 'gul.aydin@norva.example', NULL, 0)
) v(a, p, o, h, g, e, t, ak)
WHERE NOT EXISTS (SELECT 1 FROM EGITMEN m WHERE m.EGITMEN_AD = v.a);

INSERT INTO EGITIMYER (EYER_ID, EYER_AD, EYER_ADRES) VALUES
    (1, 'Merkez Eğitim Salonu', 'Norva Plaza Kat 3, Ataşehir / İSTANBUL'),
    (2, 'İzmir Bölge Eğitim Merkezi', 'Kemalpaşa Cad. No 12, Bornova / İZMİR'),
    (3, 'Bursa Otobüs Atölyesi', 'Nilüfer OSB 4. Sokak, Nilüfer / BURSA')
ON CONFLICT DO NOTHING;

-- Programmes: given and graded, an invitation sent, a draft, and one at the same place as
-- programme 2 in the same week (the clash).
INSERT INTO EGITIMPR (EPR_ID, EGIT_ID, ORG_TIP, BAS_TRH, BIT_TRH, TOPLAM_GUN, TOPLAM_SAAT, KONTENJAN, EYER_ID,
                      EGITIM_YERI, EGITIM_ADRES, EGITMEN_ID, BILGI, DAVET_TRH, STATU, STATU_TRH, EGIT_UCRET,
                      EGIT_UCRET_DVZ, INS_USER, INS_DATE)
SELECT v.id, v.eg, v.org, v.bas::timestamp, v.bit::timestamp, v.gun, v.saat, v.kon, v.yer, y.EYER_AD, y.EYER_ADRES,
       (SELECT EGITMEN_ID FROM EGITMEN WHERE EGITMEN_AD = v.egt), v.bilgi, v.davet::timestamp, v.st, v.bas::timestamp,
       v.ucret, v.dvz, 'admin', '2026-01-10'
FROM (VALUES
    (1, 9101, 1, '2026-03-02 09:00', '2026-03-04 09:00', 3, 24, 12, 1, 'Elif Şahin', 'Mart dönemi', '2026-02-10', 9, 4500, 'TL'),
    (2, 9102, 1, '2026-06-15 09:00', '2026-06-16 09:00', 2, 16, 8, 2, 'Prof. Dr. Cem Akın', 'Yaz dönemi', '2026-05-20', 3, 300, 'EUR'),
    (3, 9103, 2, '2026-09-07 10:00', '2026-09-07 10:00', 1, 6, 20, 3, 'Gül Aydın', NULL, NULL, 1, NULL, NULL),
    (4, 9101, 1, '2026-06-16 09:00', '2026-06-18 09:00', 3, 24, 12, 2, 'Elif Şahin', 'Ek grup', NULL, 2, 4500, 'TL')
) v(id, eg, org, bas, bit, gun, saat, kon, yer, egt, bilgi, davet, st, ucret, dvz)
LEFT JOIN EGITIMYER y ON y.EYER_ID = v.yer
ON CONFLICT DO NOTHING;

INSERT INTO EGITIMPER (EPR_ID, SIRA_NO, BAYI_KOD, PER_KOD, PASAPORT_NO, PER_ADI, STATU, PUAN) VALUES
    (1, 1, '0000600210', '001', 'U1234567', 'Ayşe Yılmaz', 9, 88),
    (1, 2, '0000600400', '009', 'U7654321', 'Kemal Aksoy', 4, 70.5),
    (1, 3, '0000600400', '001', 'U3334445', 'Hakan Öztürk', 9, 70.6),
    (2, 1, '0000600225', '003', 'U7654321', 'Kemal Aksoy', 1, NULL),
    (2, 2, '0000600400', '004', NULL, 'Zeynep Arslan', 2, NULL),
    (4, 1, '0000600225', '003', 'U7654321', 'Kemal Aksoy', 1, NULL),
    (3, 1, '0000600318', '003', 'U8889990', 'Oğuz Şen', 1, NULL)
ON CONFLICT DO NOTHING;

-- The invitation template.
INSERT INTO RESIMLER (KOD, TIP, RESIM) VALUES ('EGITIMMAIL', 'T', convert_to(
'#DAVETIYE
NORVA EĞİTİM DAVETİYESİ

Sayın Yetkili,

{Egitim.EGIT_AD} eğitimimiz {EgitimProgrami.BAS_TRH} - {EgitimProgrami.BIT_TRH} tarihleri arasında
{EgitimYeri.EYER_AD} ({EgitimYeri.EYER_ADRES}) adresinde yapılacaktır.
Eğitmen: {Egitmen.EGITMEN_AD}. Süre: {EgitimProgrami.TOPLAM_GUN} gün, {EgitimProgrami.TOPLAM_SAAT} saat.

Davet edilen personel:
[EgitimKatilim]
  {EgitimKatilim.SIRA_NO}. {EgitimKatilim.PER_ADI} ({EgitimKatilim.SER_ADI2})
[/EgitimKatilim]

Katılımınızı rica ederiz.
Norva Otomotiv Eğitim Birimi', 'UTF8'))
ON CONFLICT DO NOTHING;

-- The positions a dealer organisation should have, by the dealers' duty list.
INSERT INTO BAYIPOZ (POZ_ID, POZ_KOD, POZ_TANIM, POZ_IMG, POZ_PARENT, POZ_GOREV) VALUES
    (1, 'SM', 'Servis Müdürü', 1, NULL, 1),
    (2, 'SD', 'Servis Danışmanı', 2, 1, 2),
    (3, 'TK', 'Teknisyen', 3, 1, 3),
    (4, 'YP', 'Yedek Parça Sorumlusu', 4, 1, NULL)
ON CONFLICT DO NOTHING;
